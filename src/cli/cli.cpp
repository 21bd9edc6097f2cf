#include "cli/cli.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <sstream>

#include "cli/command.h"
#include "cli/help_text.h"

namespace sectorama::cli {

namespace {

std::vector<std::string> splitWords(const char* words) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const PlatformMaker& make) {
    std::optional<std::string> machineDir;
    std::vector<std::string> rest;
    bool json = false;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--machine") {
            if (i + 1 >= args.size()) {
                err << "sectorama-cli: --machine needs a folder\n";
                return kExitUsage;
            }
            machineDir = args[++i];
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            help = true;
        } else if (args[i] == "--version") {
            printVersion(out);
            return kExitOk;
        } else {
            rest.push_back(args[i]);
        }
    }
    const Command* chosen = nullptr;
    std::size_t wordCount = 0;
    for (const Command& c : commands()) {
        const auto words = splitWords(c.words);
        if (words.size() <= rest.size() && std::equal(words.begin(), words.end(), rest.begin()) &&
            words.size() > wordCount) {
            chosen = &c;
            wordCount = words.size();
        }
    }
    if (help && (chosen != nullptr || rest.empty())) {
        chosen != nullptr ? printCommandHelp(out, *chosen) : printOverview(out);
        return kExitOk;
    }
    if (chosen == nullptr) {
        printOverview(err);
        return kExitUsage;
    }
    CommandContext context{machineDir,
                           {rest.begin() + static_cast<std::ptrdiff_t>(wordCount), rest.end()},
                           out,
                           err,
                           json};
    if (!chosen->needsPlatform) return chosen->run(context, nullptr);
    PlatformChoice choice = make(machineDir);
    if (!choice.platform) {
        err << choice.error << '\n';
        return kExitFailure;
    }
    return chosen->run(context, choice.platform.get());
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runCli(args, out, err, makePlatform);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const PlatformMaker& make) {
    // The handles a command holds close as the exception unwinds it; what remains is to say why
    // it ended.
    try {
        return runCommandLine(args, out, err, make);
    } catch (const std::exception& e) {
        err << "sectorama-cli: " << e.what() << '\n';
    } catch (...) {
        err << "sectorama-cli: the command ended on an unknown error\n";
    }
    return kExitFailure;
}

}  // namespace sectorama::cli
