// SPDX-License-Identifier: GPL-3.0-or-later
// filedisk and explorer for Linux, the refusals that need no loop device: bad arguments, files
// that are no image, a symbolic link given as the image, a letter in use, and the explorer's
// folder.
#include <gtest/gtest.h>

#include <fstream>

#include "mount/filedisk_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A program in `dir` that prints `text` to stderr and ends with `status`, standing in for a tool.
void fakeProgram(const fs::path& dir, const std::string& name, const std::string& body) {
    fs::create_directories(dir);
    std::ofstream(dir / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir / name, fs::perms::owner_all);
}

TEST(FileDisk, RefusesWhatItCannotMount) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    test::TempDir temp;
    const test::FileDiskTool tool(temp.path());
    const std::string fat = (temp / "fat.RAWC").string();
    ASSERT_EQ(test::runTool({"mkfs.vfat", "-C", fat, "1024"}).exitCode, 0);
    std::ofstream(temp / "text.RAWC") << std::string(2048, 't');
    std::ofstream(temp / "short.RAWC") << "shorter than a sector\n";
    fs::create_directories(temp / "state");
    std::ofstream(temp / "state/y")
        << "device=0\nimage=/images/other.RAWC\nloop=/dev/loop9\nmountpoint="
        << (temp / "media/y").string() << "\n";
    // The image is opened once, never through a link, and what is attached is what was opened.
    fs::create_symlink(fat, temp / "link.RAWC");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"no arguments",
         {},
         2,
         "usage: filedisk /mount N PATH SIZEM x: [--read-write]\n       filedisk /umount x:\n"},
        {"no size", {"/mount", "0", fat, "x:"}, 2, "usage:"},
        {"another option", {"/mount", "0", fat, "2148M", "x:", "--rw"}, 2, "usage:"},
        {"the option out of place",
         {"/mount", "--read-write", "0", fat, "2148M", "x:"},
         2,
         "usage:"},
        {"size without M", {"/mount", "0", fat, "2148", "x:"}, 2, "usage:"},
        {"not a letter", {"/mount", "0", fat, "2148M", "xy:"}, 2, "usage:"},
        {"device no number", {"/mount", "zero", fat, "2148M", "x:"}, 2, "usage:"},
        {"umount without letter", {"/umount"}, 2, "usage:"},
        {"a folder",
         {"/mount", "0", temp.path().string(), "100M", "x:"},
         1,
         "filedisk: " + temp.path().string() + " is not an image: it is no regular file\n"},
        {"no file system",
         {"/mount", "0", (temp / "text.RAWC").string(), "100M", "x:"},
         1,
         "is not an image: it holds no FAT or NTFS file system\n"},
        {"shorter than a sector",
         {"/mount", "0", (temp / "short.RAWC").string(), "100M", "x:"},
         1,
         "is not an image: it is shorter than one sector\n"},
        {"missing",
         {"/mount", "0", (temp / "gone.RAWC").string(), "100M", "x:"},
         1,
         (temp / "gone.RAWC").string() + " cannot be opened: No such file or directory"},
        {"letter in use",
         {"/mount", "0", fat, "100M", "Y:"},
         1,
         "filedisk: y: is in use: it holds /images/other.RAWC (/dev/loop9). Unmount it first: "
         "filedisk /umount y:\n"},
        {"a symbolic link",
         {"/mount", "0", (temp / "link.RAWC").string(), "100M", "x:", "--read-write"},
         1,
         "filedisk: " + (temp / "link.RAWC").string() +
             " is a symbolic link: name the image file itself\n"},
        {"not mounted", {"/umount", "x:"}, 1, "filedisk: x: is not mounted\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ToolResult r = tool.filedisk(c.args);
        EXPECT_EQ(r.exitCode, c.status) << r.output;
        EXPECT_TRUE(contains(r.output, c.err)) << r.output;
    }
    // Nothing was set up for the refused letters.
    EXPECT_FALSE(fs::exists(temp / "media/x"));
    EXPECT_FALSE(fs::exists(temp / "state/x"));
}

// explorer opens the folder filedisk mounted the letter on, with xdg-open; a letter that is not
// mounted (within the wait) is said so.
TEST(Explorer, OpensTheLettersFolder) {
    test::TempDir temp;
    const test::FileDiskTool tool(temp.path());
    fs::create_directories(temp / "state");
    std::ofstream(temp / "state/q")
        << "device=0\nimage=/images/a b.RAWC\nloop=/dev/loop9\nmountpoint="
        << (temp / "media/q").string() << "\n";
    fakeProgram(temp / "bin", "xdg-open",
                "printf '%s\\n' \"$#\" \"$@\" > '" + (temp / "opened").string() + "'");
    test::ToolResult r = tool.run(SECTORAMA_EXPLORER_PATH, {"Q:"}, (temp / "bin").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream opened(temp / "opened");
    const std::string text((std::istreambuf_iterator<char>(opened)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1\n" + (temp / "media/q").string() + "\n");

    r = tool.run(SECTORAMA_EXPLORER_PATH, {"r:"}, (temp / "bin").string(),
                 {"SECTORAMA_EXPLORER_WAIT_MS=0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "explorer: r: is not mounted\n");
    r = tool.run(SECTORAMA_EXPLORER_PATH, {"/media"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "usage: explorer x:\n");
}

}  // namespace
}  // namespace sectorama
