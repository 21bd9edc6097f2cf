// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's own help: the overview, each command's help and the version, and the manual
// page and bash completion made from the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/command.h"
#include "cli/command_help.h"
#include "cli/help_text.h"
#include "cli/man_page.h"
#include "cli/shell_completion.h"
#include "support/cli_run.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// True when part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The options a usage line names: "--complete|--truncated" -> both.
std::vector<std::string> usageOptions(const std::string& usage) {
    std::vector<std::string> options;
    // A match stops at the first character that is not a lowercase letter, so "[--yes]" yields
    // "--yes".
    const std::regex option("--[a-z]+");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        options.push_back(it->str());
    return options;
}

// Every command has its help entry and the two agree on the options; no entry without a command.
TEST(CliHelp, TheHelpTableMatchesTheCommandTable) {
    // Equal counts, with an entry found for each command below, leave no entry without a command
    // as long as no two commands share one.
    ASSERT_EQ(cli::commandHelp().size(), cli::commands().size());
    for (const cli::Command& command : cli::commands()) {
        SCOPED_TRACE(command.words);
        const cli::CommandHelp* help = cli::helpFor(command.words);
        ASSERT_NE(help, nullptr);
        std::vector<std::string> described;
        // The options are gathered in order, so help that describes them in an order other than
        // the usage line's fails.
        for (const cli::HelpItem& item : help->options) {
            const std::vector<std::string> names = usageOptions(item.name);
            described.insert(described.end(), names.begin(), names.end());
        }
        EXPECT_EQ(usageOptions(command.usage), described);
        EXPECT_FALSE(help->exitStatuses.empty());
        // The writes text must not be empty.
        EXPECT_NE(*help->writes, '\0');
    }
}

TEST(CliHelp, OverviewCommandHelpAndVersion) {
    const test::CliRun overview = test::cli({"--help"});
    EXPECT_EQ(overview.status, 0);
    for (const cli::CommandHelp& help : cli::commandHelp()) {
        // Each overview line is two spaces, the command words, one or more spaces and the summary;
        // words and summary are used as a pattern without escaping.
        const std::regex line("\n  " + std::string(help.words) + " +" + help.summary + "\n");
        EXPECT_TRUE(std::regex_search(overview.out, line)) << help.words;
    }

    // /nowhere holds no machine; status 0 shows the help is given without loading one.
    const test::CliRun command = test::cli({"--machine", "/nowhere", "image", "restore", "-h"});
    EXPECT_EQ(command.status, 0) << "help needs no machine";
    EXPECT_TRUE(command.out.starts_with(
        "usage: sectorama-cli [--machine DIR] [--json] image restore FILE DRIVE [--yes] "
        "[--reboot] [--verify]\n"))
        << command.out;
    for (const char* part : {"\nArguments:\n  FILE ", "\nOptions:\n  --yes ", "\n  --reboot ",
                             "\nWrites:\n  The volume DRIVE", "\nExit status:\n  0 ", "\n  3 "})
        EXPECT_TRUE(contains(command.out, part)) << part;
    std::istringstream lines(command.out);
    // Every line but the usage line must fit in 79 columns.
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("usage:")) {
            EXPECT_LE(line.size(), 79u) << line;
        }
    }

    const test::CliRun version = test::cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is three dot-separated numbers after the program name.
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("sectorama-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

// Every group of commands answers --help with its commands' synopses and summaries, and only
// theirs; every command and group answers it with exit status 0 and needs no machine.
TEST(CliHelp, EveryCommandAndGroupAnswersHelp) {
    // The first word of each command of two or more words, each kept once.
    std::vector<std::string> groups;
    for (const cli::Command& command : cli::commands()) {
        SCOPED_TRACE(command.words);
        std::vector<std::string> args = {"--machine", "/nowhere"};
        std::istringstream words(command.words);
        for (std::string word; words >> word;) args.push_back(word);
        // args[2] is the command's first word because --machine and /nowhere come first; a size
        // above 3 means a second word follows.
        if (args.size() > 3 && std::find(groups.begin(), groups.end(), args[2]) == groups.end())
            groups.push_back(args[2]);
        args.push_back("--help");
        const test::CliRun run = test::cli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with("usage: " + cli::commandSynopsis(command) + "\n"));
    }
    // Guards the group loop below against an empty list, which would check nothing.
    EXPECT_NE(std::find(groups.begin(), groups.end(), "image"), groups.end());
    for (const std::string& group : groups) {
        SCOPED_TRACE(group);
        // Groups are asked without --machine, so their help needs no machine either.
        const test::CliRun run = test::cli({group, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (const cli::CommandHelp& help : cli::commandHelp()) {
            // An entry belongs to the group when its words start with the group and a space; its
            // line must appear exactly then.
            const bool member = std::string(help.words).starts_with(group + " ");
            EXPECT_EQ(contains(run.out, "\n  " + std::string(help.words) + " "), member)
                << help.words;
        }
    }
}

// A command line that names no command says which word is unknown and, for a slip of the
// keyboard, the command meant; usage status 2 whatever else is given.
TEST(CliHelp, AnUnknownCommandSuggestsTheNearestOne) {
    // listedBy is the help the second line points to: the group's own when the first word names a
    // group, such as disk, otherwise the overview.
    const struct {
        std::vector<std::string> args;
        const char* firstLine;
        const char* listedBy;
    } cases[] = {
        {{"smrat", "0"}, "unknown command 'smrat'; did you mean 'smart'?", "--help"},
        {{"imgae", "create", "c:", "x"},
         "unknown command 'imgae'; did you mean 'image create'?",
         "--help"},
        {{"image", "crate", "--help"},
         "unknown command 'image crate'; did you mean 'image create'?",
         "image --help"},
        {{"mbr", "restor", "0", "f"},
         "unknown command 'mbr restor'; did you mean 'mbr restore'?",
         "mbr --help"},
        {{"disk"}, "unknown command 'disk'; did you mean 'disks'?", "disk --help"},
        {{"frobnicate", "--help"}, "unknown command 'frobnicate'", "--help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const test::CliRun run = test::cli(c.args);
        // Status 2 and nothing on standard output, even when --help follows the unknown word.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "sectorama-cli: " + std::string(c.firstLine) + "\nRun \"sectorama-cli " +
                               c.listedBy + "\" for the commands.\n");
    }
    const test::CliRun json = test::cli({"--json", "smrat"});
    EXPECT_EQ(json.status, 2);
    // With --json the unknown command is reported on standard output.
    EXPECT_TRUE(contains(json.out, "unknown command 'smrat'")) << json.out;
}

TEST(CliManPage, RendersCleanlyWithEveryCommand) {
    if (!test::haveTool("groff")) GTEST_SKIP() << "groff is not installed";
    test::TempDir dir;
    const std::filesystem::path page = dir / "sectorama-cli.1";
    {
        // The stream closes at the end of this block, so the whole page is in the file before
        // groff reads it.
        std::ofstream out(page);
        cli::writeManPage(out);
    }
    // -ww turns on every warning and -z discards the formatted page, so any output is a warning.
    const test::ToolResult checked = test::runTool({"groff", "-man", "-ww", "-z", page.string()});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.output, "") << "no warnings";
    // Rendered 200 columns wide with no bold, underline or overstrike, so each summary and its
    // full stop stay on one line as plain text.
    const test::ToolResult text =
        test::runTool({"groff", "-man", "-Tutf8", "-rLL=200n", "-P-cbou", page.string()});
    for (const cli::CommandHelp& help : cli::commandHelp()) {
        EXPECT_TRUE(contains(text.output, std::string(help.summary) + ".")) << help.words;
    }
}

TEST(CliCompletion, CompletesCommandWordsAndEachCommandsOptions) {
    if (!test::haveTool("bash")) GTEST_SKIP() << "bash is not installed";
    test::TempDir dir;
    const std::filesystem::path script = dir / "sectorama-cli";
    {
        // Closed at the end of the block so bash sources the whole script.
        std::ofstream out(script);
        cli::writeBashCompletion(out);
    }
    // t sets COMP_WORDS to its arguments and COMP_CWORD to the last one, calls _sectorama_cli and
    // prints the candidates on one line.
    const std::string probe =
        "source \"$1\"\n"
        "t() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _sectorama_cli; "
        "echo \"${COMPREPLY[*]}\"; }\n"
        "t sectorama-cli im\n"
        "t sectorama-cli --machine DIR mbr ''\n"
        "t sectorama-cli image create c: x --t\n"
        "t sectorama-cli smart --\n";
    const test::ToolResult result = test::runTool({"bash", "-c", probe, "probe", script.string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // One line per probe: "im" completes to image; after --machine DIR, mbr offers its two
    // commands; image create offers its option starting --t; smart offers the five options shown.
    EXPECT_EQ(result.output,
              "image\n"
              "backup restore\n"
              "--truncated\n"
              "--machine --json --help --version --history\n");
    // Only where shellcheck is installed; without it the rest of the test still counts.
    if (test::haveTool("shellcheck")) {
        const test::ToolResult lint = test::runTool({"shellcheck", script.string()});
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

}  // namespace
}  // namespace sectorama
