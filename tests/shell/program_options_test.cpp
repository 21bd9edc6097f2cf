// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_options.h"

#include <gtest/gtest.h>

namespace sectorama {
namespace {

// Each option is read both as "--opt value" and as "--opt=value", in any order. A blank inside a
// value is kept, and an option not given stays empty.
TEST(ProgramOptions, ReadsTheMachineAndTheScreenshotOptionsInBothForms) {
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> machine, screenshot, show, drive;
    } cases[] = {
        {{}, {}, {}, {}, {}},
        {{"--machine", "/tmp/m"}, "/tmp/m", {}, {}, {}},
        {{"--machine=/tmp/with blank"}, "/tmp/with blank", {}, {}, {}},
        {{"--screenshot", "a.png", "--show", "FrameCreate", "--machine", "m"},
         "m",
         "a.png",
         "FrameCreate",
         {}},
        {{"--show=FrameCreate", "--drive", "d:", "--screenshot=b.png"},
         {},
         "b.png",
         "FrameCreate",
         "d:"},
    };
    for (const auto& c : cases) {
        const ProgramOptions options = parseProgramOptions(c.args);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.machineDir, c.machine);
        EXPECT_EQ(options.screenshotFile, c.screenshot);
        EXPECT_EQ(options.showName, c.show);
        EXPECT_EQ(options.driveName, c.drive);
    }
}

// Errors are prefixed "sectorama:". A value missing at the end or empty after "=" is refused, and
// so is any unknown option or bare argument, each quoted in the message.
TEST(ProgramOptions, RefusesWhatItCannotUse) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--machine"}, "sectorama: --machine needs a value"},
        {{"--machine="}, "sectorama: --machine needs a value"},
        {{"--disk", "0"}, "sectorama: unknown argument '--disk'"},
        {{"/tmp/m"}, "sectorama: unknown argument '/tmp/m'"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseProgramOptions(c.args).error, c.error);
}

// --help and --version are answered before the rest is judged, wherever they stand; without
// them the windows start.
TEST(ProgramOptions, HelpAndVersionAreAnsweredWithoutStartingAnything) {
    // The version answer starts with the program name and the major version followed by a dot; the
    // rest is not pinned.
    const std::string kVersionStart = "sectorama " + std::to_string(SECTORAMA_VERSION_MAJOR) + ".";
    const struct {
        std::vector<std::string> args;
        std::string expectedStart;  // empty: no answer
    } cases[] = {
        {{"--help"}, "usage: sectorama [--machine DIR]\n"},
        {{"--machine", "m", "-h"}, "usage: sectorama [--machine DIR]\n"},
        {{"--version", "--help"}, kVersionStart},
        {{"--disk", "--version"}, kVersionStart},
        {{"--machine", "m"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> text = programInformation(c.args);
        SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
        if (c.expectedStart.empty()) {
            EXPECT_EQ(text, std::nullopt);
            continue;
        }
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->starts_with(c.expectedStart)) << *text;
        EXPECT_TRUE(text->ends_with("\n"));
    }
    // The help text must also mention --version.
    EXPECT_NE(programInformation({"--help"})->find("--version"), std::string::npos);
}

}  // namespace
}  // namespace sectorama
