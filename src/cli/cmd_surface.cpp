// SPDX-License-Identifier: GPL-3.0-or-later
// surface-test N --quick | --full [--read-write] [--block-size B] [--no-scrape] [--retries N]
// [--yes]: the drive test window's run on a terminal, with the S.M.A.R.T. queries before and after
// it.
#include <ostream>
#include <sstream>

#include "cli/command_list.h"
#include "cli/device_args.h"
#include "cli/rescue_options.h"
#include "cli/run_status.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_view.h"
#include "platform/common/device_path.h"
#include "surface/queried_smart.h"

namespace sectorama::cli {

namespace {

// Used both as the whole refusal when the disk or the test kind is missing, and as a second line
// after an unexpected argument.
constexpr const char* kUsageLine =
    "usage: sectorama-cli surface-test N --quick | --full [--read-write] [--block-size B] "
    "[--no-scrape] [--retries N] [--yes]";

// disk is the number used for the S.M.A.R.T. queries. settings.diskNumber keeps the argument's
// text, which diskArgumentProblem checks. yes answers the read-write question.
struct SurfaceArgs {
    int disk = -1;
    SurfaceTestSettings settings;
    bool yes = false;
};

std::optional<SurfaceArgs> parseArgs(CommandContext& context) {
    // The rescue options are taken out first; the loop below sees only rescue.rest, so --no-scrape
    // and --retries never reach its unexpected-argument branch.
    const RescueArgs rescue = takeRescueOptions(context.args, false);
    if (rescue.problem) {
        context.refuse("sectorama-cli surface-test: " + *rescue.problem);
        return std::nullopt;
    }
    const std::vector<std::string>& args = rescue.rest;
    SurfaceArgs parsed;
    parsed.settings.scrape = rescue.choice.scrape;
    parsed.settings.retries = rescue.choice.retries;
    // Counts as given when scraping is off or retries is above zero, so an explicit "--retries 0"
    // counts as not given and is accepted with --quick.
    const bool rescueGiven = !rescue.choice.scrape || rescue.choice.retries > 0;
    parsed.settings.mapOrigin.commandLine = "sectorama-cli surface-test";
    // Built from context.args, not rescue.rest, so the recorded command line keeps every argument.
    // Example: "sectorama-cli surface-test 0 --full --retries 2".
    for (const std::string& arg : context.args) parsed.settings.mapOrigin.commandLine += " " + arg;
    // Counts each --quick or --full. Exactly one is required below, so "--quick --full" and even
    // "--full --full" are refused; the last one seen sets the kind.
    int kinds = 0;
    bool haveDisk = false;
    bool blockSizeGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--quick" || arg == "--full") {
            parsed.settings.kind = arg == "--full" ? SurfaceTestKind::Full : SurfaceTestKind::Quick;
            ++kinds;
        } else if (arg == "--read-write") {
            parsed.settings.readWrite = true;
        } else if (arg == "--yes") {
            parsed.yes = true;
        } else if (arg == "--block-size" && i + 1 < args.size()) {
            // ++i consumes the value, so it is not seen again as a disk number or as an unexpected
            // argument.
            const std::optional<int64_t> size = testBlockSize(args[++i]);
            if (!size) {
                context.refuse(
                    "sectorama-cli surface-test: the block size must be a whole number from 1 to "
                    "64, not \"" +
                    args[i] + "\"");
                return std::nullopt;
            }
            parsed.settings.blockSectors = *size;
            blockSizeGiven = true;
        } else if (const auto n = parseDiskNumber(arg); n && !haveDisk) {
            parsed.disk = *n;
            parsed.settings.diskNumber = arg;
            haveDisk = true;
        } else {
            context.refuse("sectorama-cli surface-test: unexpected \"" + arg + "\"");
            context.err << kUsageLine << '\n';
            return std::nullopt;
        }
    }
    // Worked out after the loop, so options given before the kind are still checked against it.
    const bool quick = parsed.settings.kind == SurfaceTestKind::Quick;
    if (!haveDisk || kinds != 1) {
        context.refuse(kUsageLine);
        return std::nullopt;
    }
    // Example: "0 --quick --block-size 32" is refused here even though each argument parsed on its
    // own.
    if (quick && (parsed.settings.readWrite || blockSizeGiven || rescueGiven)) {
        context.refuse(
            "sectorama-cli surface-test: --read-write, --block-size, --no-scrape and --retries "
            "belong to --full");
        return std::nullopt;
    }
    return parsed;
}

// A run that failed, stopped with a failure text or ended by closing the window gives
// kExitFailure. A full run whose first block was empty skips that and is judged by clean(), like
// any run that went through.
int exitStatusOf(const SurfaceRun& run) {
    const bool unreadableFirstBlock = run.full && run.full->firstBlockEmpty;
    const bool stopped = run.full && !run.full->failure.empty();
    if ((run.failed || stopped || run.end == RunEnd::CloseWindow) && !unreadableFirstBlock)
        return kExitFailure;
    return run.clean() ? kExitOk : kExitDataErrors;
}

// The --json summary of a test that ran: what it read (and wrote back), whether it ran to its end,
// and what the drive's counts did meanwhile.
std::string summaryJson(const SurfaceRun& run, int exitStatus) {
    // Called only when run.quick or run.full is set; the quick fields are used when present, and
    // otherwise the full ones.
    std::ostringstream json;
    if (run.quick) {
        json << "{\"test\": \"quick\", \"passes\": " << run.quick->passesDone
             << ", \"piecesNotRead\": " << run.quick->piecesNotRead
             << ", \"aborted\": " << (run.quick->aborted ? "true" : "false");
    } else {
        json << "{\"test\": \"full\", \"sectors\": " << run.full->plan.sectors
             << ", \"blocksNotRead\": " << run.full->blocksNotRead
             << ", \"unreadableSectors\": " << run.full->unreadableSectors
             << ", \"blocksNotWritten\": " << run.full->blocksNotWritten
             << ", \"aborted\": " << (run.full->aborted ? "true" : "false");
    }
    // The counts shared by both tests close the object. exitStatus is passed in so the JSON
    // matches the status the command returns.
    json << ", \"reallocatedDuringTest\": " << run.reallocatedDuringTest
         << ", \"pendingDuringTest\": " << run.pendingDuringTest
         << ", \"exitStatus\": " << exitStatus << "}";
    return json.str();
}

}  // namespace

int runSurfaceTestCommand(CommandContext& context, Platform* platform) {
    const std::optional<SurfaceArgs> args = parseArgs(context);
    if (!args) return kExitUsage;
    // Checked before any question or view exists; the problem brings its own exit status.
    if (const auto problem = diskArgumentProblem(*platform, args->settings.diskNumber)) {
        context.refuse("sectorama-cli surface-test: " + problem->text);
        return problem->status;
    }
    TerminalMessages messages(context, args->yes);
    const SurfaceTestSettings& settings = args->settings;
    // A declined or unanswered read-write question ends with kExitFailure, which the help lists as
    // "a question answered Cancel".
    if (!readWriteTestConfirmed(settings, messages)) return kExitFailure;
    // The rate counts what a step of the bar reads: a pass of two pieces, or a block.
    const int64_t stepBytes = settings.kind == SurfaceTestKind::Quick
                                  ? 2 * kQuickPieceSectors * kSectorBytes
                                  : settings.blockSectors * kSectorBytes;
    // The progress line goes to err, so --json output on out stays one object.
    TerminalView view(context.err, isTerminal(context.err), stepBytes);
    // A query that hangs takes Ctrl-C meanwhile, as the test's reads do.
    SmartQueries queries(*platform, messages, [&view] { view.idle(); });
    // Binds the disk number to the queries, so the test can query the drive before and after the
    // surface run without knowing the number.
    QueriedSmart smart(queries, args->disk);
    const SurfaceRun run = runSurfaceTest(*platform, messages, view, smart, settings);
    // Worked out once, so the returned status and the JSON exitStatus cannot differ.
    const int status = exitStatusOf(run);
    // A test that could not start has no summary: its refusal is the command's --json object.
    if (context.json && (run.quick || run.full)) context.out << summaryJson(run, status) << '\n';
    return status;
}

}  // namespace sectorama::cli
