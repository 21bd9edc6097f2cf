// The command line's own help: the overview, each command's help and the version, and the manual
// page and bash completion made from the same tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/command.h"
#include "cli/command_help.h"
#include "cli/man_page.h"
#include "cli/shell_completion.h"
#include "support/cli_run.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The options a usage line names: "--complete|--truncated" -> both.
std::vector<std::string> usageOptions(const std::string& usage) {
    std::vector<std::string> options;
    const std::regex option("--[a-z]+");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        options.push_back(it->str());
    return options;
}

// Every command has its help entry and the two agree on the options; no entry without a command.
TEST(CliHelp, TheHelpTableMatchesTheCommandTable) {
    ASSERT_EQ(cli::commandHelp().size(), cli::commands().size());
    for (const cli::Command& command : cli::commands()) {
        SCOPED_TRACE(command.words);
        const cli::CommandHelp* help = cli::helpFor(command.words);
        ASSERT_NE(help, nullptr);
        std::vector<std::string> described;
        for (const cli::HelpItem& item : help->options) {
            const std::vector<std::string> names = usageOptions(item.name);
            described.insert(described.end(), names.begin(), names.end());
        }
        EXPECT_EQ(usageOptions(command.usage), described);
        EXPECT_FALSE(help->exitStatuses.empty());
        EXPECT_NE(*help->writes, '\0');
    }
}

TEST(CliHelp, OverviewCommandHelpAndVersion) {
    const test::CliRun overview = test::cli({"--help"});
    EXPECT_EQ(overview.status, 0);
    for (const cli::CommandHelp& help : cli::commandHelp()) {
        const std::regex line("\n  " + std::string(help.words) + " +" + help.summary + "\n");
        EXPECT_TRUE(std::regex_search(overview.out, line)) << help.words;
    }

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
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("usage:")) {
            EXPECT_LE(line.size(), 79u) << line;
        }
    }

    const test::CliRun version = test::cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("sectorama-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")));

    const test::CliRun unknown = test::cli({"frobnicate", "--help"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(contains(unknown.err, "\nCommands:\n"));
}

TEST(CliManPage, RendersCleanlyWithEveryCommand) {
    if (!test::haveTool("groff")) GTEST_SKIP() << "groff is not installed";
    test::TempDir dir;
    const std::filesystem::path page = dir / "sectorama-cli.1";
    {
        std::ofstream out(page);
        cli::writeManPage(out);
    }
    const test::ToolResult checked = test::runTool({"groff", "-man", "-ww", "-z", page.string()});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.output, "") << "no warnings";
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
        std::ofstream out(script);
        cli::writeBashCompletion(out);
    }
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
    EXPECT_EQ(result.output,
              "image\n"
              "backup restore\n"
              "--truncated\n"
              "--machine --json --help --version --history\n");
    if (test::haveTool("shellcheck")) {
        const test::ToolResult lint = test::runTool({"shellcheck", script.string()});
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
}

}  // namespace
}  // namespace sectorama
