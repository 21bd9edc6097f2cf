// SPDX-License-Identifier: GPL-3.0-or-later
// image verify FILE: the image against the SHA-256 in its FILE.sha256, with the progress line.
#include <ostream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/json.h"
#include "cli/terminal_view.h"
#include "rescue/image_checksum.h"

namespace sectorama::cli {

namespace {

// An absent digest becomes the bare JSON literal null rather than a quoted string.
std::string digestJson(const std::optional<Sha256Digest>& digest) {
    return digest ? jsonString(digestHex(*digest)) : "null";
}

// Only Match gives kExitOk and only Mismatch gives kExitDataErrors; a missing checksum, an
// unreadable image or an abort all fall through to kExitFailure.
int exitStatusOf(VerifyOutcome outcome) {
    switch (outcome) {
        case VerifyOutcome::Match:
            return kExitOk;
        case VerifyOutcome::Mismatch:
            return kExitDataErrors;
        case VerifyOutcome::NoChecksum:
        case VerifyOutcome::Unreadable:
        case VerifyOutcome::Aborted:
            break;
    }
    return kExitFailure;
}

}  // namespace

int runImageVerify(CommandContext& context, Platform* platform) {
    // Exactly one argument is accepted, and it must not look like an option.
    if (context.args.size() != 1 || context.args[0].starts_with("--")) {
        context.refuse("usage: sectorama-cli image verify FILE [--json]");
        return kExitUsage;
    }
    const std::string& file = context.args[0];
    ImageVerification result;
    {
        // The view lives only as long as the verification: it is gone before any result line is
        // written.
        TerminalView view(context.err, isTerminal(context.err));
        result = verifyImage(*platform, file, view);
    }
    const int status = exitStatusOf(result.outcome);
    // A mismatch is written directly to stderr with its own wording; any other non-empty problem
    // goes through refuse.
    if (result.outcome == VerifyOutcome::Mismatch) {
        context.err << "sectorama-cli image verify: " << file
                    << " does not match its checksum: the image file was changed or damaged\n";
    } else if (!result.problem.empty()) {
        context.refuse("sectorama-cli image verify: " + result.problem);
    }
    if (context.json) {
        context.out << "{\"file\": " << jsonString(file)
                    << ", \"expected\": " << digestJson(result.expected)
                    << ", \"actual\": " << digestJson(result.actual)
                    << ", \"match\": " << (status == kExitOk ? "true" : "false")
                    << ", \"exitStatus\": " << status << "}\n";
    } else if (result.actual) {
        // The text result is printed only when an actual digest was computed; otherwise only the
        // stderr message remains.
        context.out << file << (status == kExitOk ? ": OK\n" : ": FAILED\n");
    }
    return status;
}

}  // namespace sectorama::cli
