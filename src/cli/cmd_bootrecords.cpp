// SPDX-License-Identifier: GPL-3.0-or-later
// mbr backup|restore N FILE [--yes] [--force] and bootsector backup|restore DRIVE FILE [--yes]
// [--force]: the Apply of the two boot-record windows on a terminal. A restore asks first unless
// --yes is given; --yes answers that question only. What the core refuses stays refused, except
// what --force may override (a file that is no record of the kind, or of another file system).
#include <algorithm>
#include <ostream>

#include "bootrecords/copy_boot_record.h"
#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/device_args.h"
#include "cli/json.h"
#include "cli/terminal_messages.h"
#include "device/device_paths.h"

namespace sectorama::cli {

namespace {

// One constant of this type exists per subcommand: `words` opens every usage and refusal line, and
// `kind` and `action` pick the question wording and are handed to copyBootRecord.
struct BootRecordCommand {
    const char* words;
    const char* deviceWord;  // in the usage line
    BootRecordKind kind;
    BootRecordAction action;
};

// Gives the text of the JSON "outcome" field; the empty string after the switch is reached only
// for a value outside the listed enumerators.
const char* outcomeName(BootRecordOutcome outcome) {
    switch (outcome) {
        case BootRecordOutcome::MissingValues:
            return "missing-values";
        case BootRecordOutcome::SourceNotOpened:
            return "source-not-opened";
        case BootRecordOutcome::TargetNotOpened:
            return "target-not-opened";
        case BootRecordOutcome::ReadFailed:
            return "read-failed";
        case BootRecordOutcome::Refused:
            return "refused";
        case BootRecordOutcome::Declined:
            return "declined";
        case BootRecordOutcome::WriteFailed:
            return "write-failed";
        case BootRecordOutcome::Completed:
            return "completed";
    }
    return "";
}

// The wording depends only on the kind: "disk N" for a master boot record, the drive itself for a
// boot sector. Only an Ok answer returns true; Cancel, or any other answer, declines the restore.
bool confirmRestore(Messages& messages, const BootRecordCommand& command, const std::string& device,
                    const std::string& file) {
    const std::string what = command.kind == BootRecordKind::MasterBootRecord
                                 ? "The master boot record of disk " + device
                                 : "The boot sector of " + device;
    return messages.show(what + " will be overwritten with " + file + ".", MsgIcon::Warning, {},
                         MsgButtons::OkCancel) == MsgAnswer::Ok;
}

// Steps run in a fixed order: split the words, check the usage, check the device, ask (restore
// only), copy, then write the optional JSON line. Each refusal returns before anything is opened
// for writing.
int runBootRecord(CommandContext& context, Platform& platform, const BootRecordCommand& command) {
    const bool restore = command.action == BootRecordAction::Restore;
    std::vector<std::string> plain;
    bool yes = false;
    bool force = false;
    bool unknownOption = false;
    for (const std::string& a : context.args) {
        // --yes and --force are known only to a restore. For a backup they fall into the "--"
        // branch as unknown options, so "mbr backup 0 f --yes" gets the usage line and kExitUsage.
        if (a == "--yes" && restore)
            yes = true;
        else if (a == "--force" && restore)
            force = true;
        else if (a.starts_with("--"))
            unknownOption = true;
        else
            plain.push_back(a);
    }
    // Exactly two plain words are needed, and neither may be empty: an empty argument counts as
    // plain but is refused here.
    if (plain.size() != 2 || unknownOption || plain[0].empty() || plain[1].empty()) {
        context.refuse(std::string("usage: sectorama-cli ") + command.words + ' ' +
                       command.deviceWord + " FILE" + (restore ? " [--yes] [--force]" : ""));
        return kExitUsage;
    }
    // The device is checked before the question: a typo is told as one, not as an open that
    // failed.
    if (command.kind == BootRecordKind::MasterBootRecord) {
        // The problem carries both the message and the exit status to return, so a bad disk number
        // can end with a status other than kExitFailure.
        if (const auto problem = diskArgumentProblem(platform, plain[0])) {
            context.refuse("sectorama-cli " + std::string(command.words) + ": " + problem->text);
            return problem->status;
        }
    } else if (const auto entry = driveEntry(platform, plain[0])) {
        // The typed drive is replaced by the form driveOf gives, so the question and
        // copyBootRecord both see that form rather than what was typed.
        plain[0] = driveOf(*entry);
    } else {
        context.refuse("sectorama-cli " + std::string(command.words) + ": no drive " + plain[0]);
        return kExitFailure;
    }
    TerminalMessages messages(context, yes);
    // Declined is the default, so a restore whose question is not answered Ok skips the copy and
    // reports "declined" with kExitFailure. A backup never asks.
    BootRecordOutcome outcome = BootRecordOutcome::Declined;
    if (!restore || confirmRestore(messages, command, plain[0], plain[1]))
        outcome = copyBootRecord(platform, messages,
                                 {command.kind, plain[0], plain[1], command.action, force});
    // Only Completed gives kExitOk; every other outcome, Declined included, gives kExitFailure.
    const int status = outcome == BootRecordOutcome::Completed ? kExitOk : kExitFailure;
    if (context.json)
        context.out << "{\"outcome\": " << jsonString(outcomeName(outcome))
                    << ", \"exitStatus\": " << status << "}\n";
    return status;
}

// These four constants are the only commands built here, one per public entry point below.
constexpr BootRecordCommand kMbrBackup{"mbr backup", "N", BootRecordKind::MasterBootRecord,
                                       BootRecordAction::Backup};
constexpr BootRecordCommand kMbrRestore{"mbr restore", "N", BootRecordKind::MasterBootRecord,
                                        BootRecordAction::Restore};
constexpr BootRecordCommand kBootBackup{"bootsector backup", "DRIVE", BootRecordKind::BootSector,
                                        BootRecordAction::Backup};
constexpr BootRecordCommand kBootRestore{"bootsector restore", "DRIVE", BootRecordKind::BootSector,
                                         BootRecordAction::Restore};

}  // namespace

// Every entry point dereferences `platform`, so each needs a non-null one.
int runMbrBackup(CommandContext& context, Platform* platform) {
    return runBootRecord(context, *platform, kMbrBackup);
}
int runMbrRestore(CommandContext& context, Platform* platform) {
    return runBootRecord(context, *platform, kMbrRestore);
}
int runBootSectorBackup(CommandContext& context, Platform* platform) {
    return runBootRecord(context, *platform, kBootBackup);
}
int runBootSectorRestore(CommandContext& context, Platform* platform) {
    return runBootRecord(context, *platform, kBootRestore);
}

}  // namespace sectorama::cli
