// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <exception>
#include <ostream>
#include <streambuf>

#include "cli/command.h"
#include "cli/command_match.h"
#include "cli/help_text.h"
#include "cli/json.h"

namespace sectorama::cli {

namespace {

// Passes everything to another stream's buffer and notes whether anything passed.
class WatchedBuffer final : public std::streambuf {
  public:
    // The target buffer is not owned and must outlive this object; in runCli it is out's own
    // buffer.
    explicit WatchedBuffer(std::streambuf* target) : target_(target) {}
    bool written() const { return written_; }

  protected:
    // Handles single characters. An EOF passed in (a flush-style call) is answered with not_eof
    // and does not count as output.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        written_ = true;
        return target_->sputc(traits_type::to_char_type(c));
    }
    // Handles bulk writes. A write of zero characters leaves written_ as it was.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        written_ = written_ || n > 0;
        return target_->sputn(s, n);
    }
    // Forwards sync so that flushing the watching stream reaches the real one.
    int sync() override { return target_->pubsync(); }

  private:
    std::streambuf* target_;
    bool written_ = false;
};

// What the front end needs of a command once it has ended, however it ended.
struct CommandEnd {
    // Set while the options are parsed, before any command runs, so the JSON fallback still
    // applies if the command throws.
    bool json = false;
    std::string problem;  // CommandContext::problem
};

// Global options may appear anywhere; everything else keeps its order in rest. Example:
// {"analyse", "--json", "c:"} gives rest {"analyse", "c:"} with json set.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const PlatformMaker& make, CommandEnd& end) {
    std::optional<std::string> machineDir;
    std::vector<std::string> rest;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--machine") {
            // A trailing --machine with no folder after it is a usage error.
            if (i + 1 >= args.size()) {
                end.problem = "sectorama-cli: --machine needs a folder";
                err << end.problem << '\n';
                return kExitUsage;
            }
            machineDir = args[++i];
        } else if (args[i] == "--json") {
            end.json = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            help = true;
        } else if (args[i] == "--version") {
            // Returns at once, so the arguments after --version are never examined.
            printVersion(out);
            return kExitOk;
        } else {
            rest.push_back(args[i]);
        }
    }
    // wordCount is the number of leading words in rest that name the command; the words after them
    // become the command's args.
    const CommandMatch match = matchCommand(rest);
    const Command* chosen = match.command;
    const std::size_t wordCount = match.wordCount;
    // Help for a group applies only when the group word stands alone and matches no command.
    if (help && chosen == nullptr && rest.size() == 1 && isCommandGroup(rest.front())) {
        printGroupHelp(out, rest.front());
        return kExitOk;
    }
    if (help && (chosen != nullptr || rest.empty())) {
        chosen != nullptr ? printCommandHelp(out, *chosen) : printOverview(out);
        return kExitOk;
    }
    if (chosen == nullptr && rest.empty()) {
        end.problem = "sectorama-cli: no command given";
        err << end.problem << "\n\n";
        printOverview(err);
        return kExitUsage;
    }
    if (chosen == nullptr) {
        end.problem = "sectorama-cli: " + unknownCommandText(rest);
        const std::string list = isCommandGroup(rest.front()) ? rest.front() + " --help" : "--help";
        err << end.problem << "\nRun \"sectorama-cli " << list << "\" for the commands.\n";
        return kExitUsage;
    }
    CommandContext context{
        .machineDir = machineDir,
        .args = {rest.begin() + static_cast<std::ptrdiff_t>(wordCount), rest.end()},
        .out = out,
        .err = err,
        .json = end.json,
        .problem = end.problem,
    };
    // A command that needs no platform gets nullptr, and the maker is never called.
    if (!chosen->needsPlatform) return chosen->run(context, nullptr);
    PlatformChoice choice = make(machineDir);
    if (!choice.platform) {
        context.refuse(choice.error);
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
    // Commands write through watchedOut, so runCli can tell afterwards whether anything reached
    // out.
    WatchedBuffer watched(out.rdbuf());
    std::ostream watchedOut(&watched);
    CommandEnd end;
    // Stays at failure when an exception ends the command.
    int status = kExitFailure;
    // The handles a command holds close as the exception unwinds it; what remains is to say why
    // it ended.
    try {
        status = runCommandLine(args, watchedOut, err, make, end);
    } catch (const std::exception& e) {
        end.problem = std::string("sectorama-cli: ") + e.what();
        err << end.problem << '\n';
    } catch (...) {
        end.problem = "sectorama-cli: the command ended on an unknown error";
        err << end.problem << '\n';
    }
    // Flushes before the fallback writes to out directly, so the fallback follows anything the
    // command wrote.
    watchedOut.flush();
    // A script reading --json output gets one object whatever happened.
    if (end.json && status != kExitOk && !watched.written()) {
        out << "{\"error\": "
            << jsonString(end.problem.empty() ? "the command failed; its standard error says why"
                                              : end.problem)
            << ", \"exitStatus\": " << status << "}\n";
    }
    return status;
}

}  // namespace sectorama::cli
