// SPDX-License-Identifier: GPL-3.0-or-later
// image create DRIVE FILE [--complete|--truncated] [--map MAP] [--yes] and image restore FILE
// DRIVE [--yes] [--reboot] [--verify]: the create and restore panels' steps, then the operation
// window's run on a terminal.
#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>

#include "cli/command_list.h"
#include "cli/device_args.h"
#include "cli/image_path.h"
#include "cli/rescue_options.h"
#include "cli/run_report.h"
#include "cli/run_status.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_view.h"
#include "device/device_paths.h"
#include "fsanalysis/cluster_analysis.h"
#include "imaging/create_image.h"
#include "imaging/restore_image.h"
#include "platform/numeric_format.h"
#include "rescue/image_checksum.h"
#include "transfer/safe_mode_warning.h"

namespace sectorama::cli {

namespace {

// The words that are not options, and whether each known option was given.
struct Words {
    std::vector<std::string> plain;
    std::vector<std::string> options;
    std::optional<std::string> mapPath;  // --map FILE
    bool has(const char* option) const {
        return std::find(options.begin(), options.end(), option) != options.end();
    }
};

// "--map FILE" is taken out first; a "--map" without its FILE is left as an unknown option.
Words splitArgs(const std::vector<std::string>& args) {
    Words words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--map" && i + 1 < args.size() && !words.mapPath) {
            words.mapPath = args[++i];
            continue;
        }
        (a.starts_with("--") ? words.options : words.plain).push_back(a);
    }
    return words;
}

MapRequest mapRequest(const CommandContext& context, const char* command, const Words& words) {
    MapRequest request;
    request.origin.commandLine = std::string("sectorama-cli ") + command;
    for (const std::string& arg : context.args) request.origin.commandLine += " " + arg;
    request.path = words.mapPath.value_or("");
    return request;
}

// The image against its checksum before anything is written: a mismatch, or no checksum to check
// against, refuses the restore.
int verifiedBeforeRestore(CommandContext& context, Platform& platform, const std::string& file) {
    ImageVerification result;
    {
        TerminalView view(context.err, isTerminal(context.err));
        result = verifyImage(platform, file, view);
    }
    if (result.outcome == VerifyOutcome::Match) return kExitOk;
    if (result.outcome == VerifyOutcome::Mismatch) {
        context.refuse("sectorama-cli image restore: " + file +
                       " does not match its checksum: nothing was restored");
        return kExitDataErrors;
    }
    context.refuse("sectorama-cli image restore: " + result.problem + ": nothing was restored");
    return kExitFailure;
}

bool onlyOptions(const Words& words, std::initializer_list<const char*> known) {
    return std::all_of(words.options.begin(), words.options.end(), [&](const std::string& o) {
        return std::find(known.begin(), known.end(), o) != known.end();
    });
}

// Anything but "not found" means there is something of that name, even when it cannot be opened.
bool fileExists(Platform& platform, const std::string& path) {
    const OpenResult probe = platform.open(path, {0, kShareReadWrite, kOpenExisting, 0});
    return probe.ok() || !probe.error.notFound();
}

// False, with the reason on stderr, when `path` cannot name the image file.
bool usableImagePath(CommandContext& context, const char* command, const std::string& path,
                     ImageUse use) {
    const std::optional<std::string> problem = imagePathProblem(path, use);
    if (problem) context.refuse("sectorama-cli " + std::string(command) + ": " + *problem);
    return !problem;
}

}  // namespace

int runImageCreate(CommandContext& context, Platform* platform) {
    const RescueArgs rescue = takeRescueOptions(context.args, true);
    const Words words = splitArgs(rescue.rest);
    if (rescue.problem) {
        context.refuse("sectorama-cli image create: " + *rescue.problem);
        return kExitUsage;
    }
    if (words.plain.size() != 2 || !onlyOptions(words, {"--complete", "--truncated", "--yes"}) ||
        (words.has("--complete") && words.has("--truncated"))) {
        context.refuse(
            "usage: sectorama-cli image create DRIVE FILE [--complete|--truncated] [--map MAP] "
            "[--resume] [--no-scrape] [--retries N] [--yes]");
        return kExitUsage;
    }
    const auto entry = driveEntry(*platform, words.plain[0]);
    if (!entry) {
        context.refuse("sectorama-cli image create: no drive " + words.plain[0]);
        return kExitFailure;
    }
    if (!usableImagePath(context, "image create", words.plain[1], ImageUse::Create))
        return kExitFailure;
    TerminalMessages messages(context, words.has("--yes"));
    // Choosing the drive on the panel runs the analysis, which gives the two sector counts.
    const std::string drive = driveOf(*entry);
    VolumeAnalysis analysis;
    DetailRows details;
    analyseVolume(*platform, messages, drive, analysis, details, userNumericFormat().decimalPoint);

    ImageCreationPlan plan{drive,
                           words.has("--complete") ? ImageKind::Complete : ImageKind::Truncated,
                           analysis.sizes,
                           analysis.kind,
                           {},
                           analysis.mapDamage};
    if (!imageHasSectors(messages, plan)) return kExitFailure;
    plan.imagePath = chooseImageDestination(*platform, messages, words.plain[1]);
    if (plan.imagePath.empty()) return kExitFailure;  // refused, with the message
    if (fileExists(*platform, plan.imagePath) && !confirmReplace(messages, plan.imagePath))
        return kExitFailure;
    if (!createImageNext(messages, plan)) return kExitFailure;

    TerminalView view(context.err, isTerminal(context.err));
    if (const auto longer = longerImageLine(plan)) view.log(*longer);
    MapRequest request = mapRequest(context, "image create", words);
    request.rescue = rescue.choice;
    return reportRun(context, "image create",
                     createImage(*platform, messages, view, plan, request));
}

int runImageRestore(CommandContext& context, Platform* platform) {
    const Words words = splitArgs(context.args);
    if (words.plain.size() != 2 || words.mapPath ||
        !onlyOptions(words, {"--yes", "--reboot", "--verify"})) {
        context.refuse(
            "usage: sectorama-cli image restore FILE DRIVE [--yes] [--reboot] [--verify]");
        return kExitUsage;
    }
    const std::string& file = words.plain[0];
    const auto entry = driveEntry(*platform, words.plain[1]);
    if (!entry) {
        context.refuse("sectorama-cli image restore: no drive " + words.plain[1]);
        return kExitFailure;
    }
    if (!usableImagePath(context, "image restore", file, ImageUse::Restore)) return kExitFailure;
    TerminalMessages messages(context, words.has("--yes"));
    // As on the panel: the destination first, then the image; each choice runs the check.
    RestoreChoice choice;
    DetailRows details;
    chooseRestoreDestination(*platform, messages, choice, driveOf(*entry), details);
    const bool imageRead = chooseRestoreImage(*platform, messages, choice, file, details);
    if (!choice.nextEnabled) {
        // A file that could not be opened has had its message; one that was read and shows no
        // file system gets this one.
        if (imageRead && !choice.plan.image.kind) {
            context.refuse("sectorama-cli image restore: " + file +
                           " holds no FAT, FAT32 or NTFS file system");
        }
        return kExitFailure;
    }
    if (words.has("--verify")) {
        if (const int status = verifiedBeforeRestore(context, *platform, file); status != kExitOk)
            return status;
    }
    if (!confirmOverwrite(messages, words.plain[1], file)) return kExitFailure;
    if (!safeModeOrConfirmed(*platform, messages, kRestoreSafeModeWarning)) return kExitFailure;

    TerminalView view(context.err, isTerminal(context.err));
    const OperationRun run = restoreImage(*platform, messages, view, choice.plan);
    if (run.restartRequested) requestRestart(*platform, context.err, words.has("--reboot"));
    return reportRun(context, "image restore", run);
}

}  // namespace sectorama::cli
