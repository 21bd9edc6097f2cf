// SPDX-License-Identifier: GPL-3.0-or-later
// filedisk on real loop devices: complete FAT32 and NTFS images attached read-only unless
// --read-write asks otherwise, mounted for the user who started filedisk with that user's rights, a
// truncated FAT32 image read-only always, an image never attached a second time when either
// attachment could write, the image's checksum set aside after a write, every file read back
// through the letter's folder, and nothing left attached after /umount. The images are a few MiB,
// so nothing a fault writes can grow beyond them.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fsanalysis/volume_fixtures.h"
#include "mount/filedisk_tool.h"
#include "support/cli_run.h"
#include "support/fuse_mount.h"
#include "support/loop_device.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::FillStep;

const std::vector<FillStep> kFiles{{"a.bin", 300000}, {"b.bin", 3333}, {"c.bin", 70000}};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string missingSupport() {
    if (std::string missing =
            test::missingLoopSupport({"losetup", "umount", "mkfs.vfat", "mkntfs", "ntfscp"});
        !missing.empty())
        return missing;
    if (std::string missing = test::missingFuseSupport(test::FuseKind::Fat); !missing.empty())
        return missing;
    return test::missingFuseSupport(test::FuseKind::Ntfs);
}

// The loop devices backing `image` now ("/dev/loop3: []: (/tmp/.../x.RAWC)" lines of losetup -j).
std::string loopsOf(const fs::path& image) {
    return test::runTool({"losetup", "-j", image.string()}).output;
}

// One test's letters, under the machine-wide loop lock. Whatever a failing test leaves mounted or
// attached is undone before the folder (which holds the images and mount points) is removed.
struct Session {
    Session() : tool(temp.path()) {}
    ~Session() {
        for (const char* letter : {"q:", "r:", "s:"}) tool.filedisk({"/umount", letter});
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tool.media, ec)) {
            test::runTool({"umount", "-l", entry.path().string()});
        }
        for (const fs::path& image : images) {
            std::istringstream loops(loopsOf(image));
            for (std::string line; std::getline(loops, line);) {
                if (const std::size_t colon = line.find(':'); colon != std::string::npos)
                    test::runTool({"losetup", "-d", line.substr(0, colon)});
            }
        }
    }
    fs::path image(const std::string& name) {
        images.push_back(temp / name);
        return temp / name;
    }
    // `env`: variables for filedisk, such as the SUDO_UID of the user it works for.
    test::ToolResult mount(const fs::path& file, const char* letter, bool readWrite = false,
                           const std::vector<std::string>& env = {}) const {
        std::vector<std::string> args{"/mount", "0", file.string(), "104M", letter};
        if (readWrite) args.push_back("--read-write");
        return tool.run(SECTORAMA_FILEDISK_PATH, args, {}, env);
    }
    // A complete FAT32 (fusefat) or NTFS image holding kFiles.
    fs::path completeImage(bool ntfs) {
        const fs::path made = image(ntfs ? "ntfs.RAWC" : "fat32.RAWC");
        const std::string problem =
            ntfs ? test::makeNtfsVolume(made, 4, kFiles)
                 : test::makeFatVolume(made, 32, 4096, kFiles, {}, test::FatAccess::fusefat);
        EXPECT_EQ(problem, "");
        return made;
    }

    test::LoopDeviceLock lock;  // before anything is attached, released after everything is gone
    test::TempDir temp;
    test::FileDiskTool tool;
    std::vector<fs::path> images;
};

void expectFilesThrough(const fs::path& dir) {
    for (const FillStep& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::optional<std::string> read = test::readFile(dir / f.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, test::fileContent(f.name, f.bytes)) << "the file read back differs";
    }
}

// Writes new.bin through the letter's folder: whether the whole file was taken.
bool writeNewFile(const fs::path& dir) {
    std::ofstream write(dir / "new.bin", std::ios::binary);
    write << test::fileContent("new.bin", 5000);
    write.close();
    return static_cast<bool>(write);
}

// new.bin as the image holds it once detached.
std::optional<std::string> newFileIn(const fs::path& image, bool ntfs) {
    return test::readBack(image, "new.bin", ntfs, test::FatAccess::fusefat);
}

void expectDetached(const Session& s, const fs::path& image, const char* letter) {
    const test::ToolResult r = s.tool.filedisk({"/umount", letter});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, " detached\n")) << r.output;
    EXPECT_EQ(loopsOf(image), "") << "a loop device is left";
    EXPECT_FALSE(fs::exists(s.tool.media / std::string(1, letter[0])));
    EXPECT_FALSE(fs::exists(s.tool.state / std::string(1, letter[0])));
}

TEST(FileDiskLoop, CompleteImagesMountReadWriteWhenAskedAndDetach) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        Session s;
        const fs::path image = s.completeImage(ntfs);
        const uintmax_t bytes = fs::file_size(image);

        const test::ToolResult r = s.mount(image, "q:", true);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(contains(r.output, std::string("q: is ") + image.string() + " on " +
                                           (s.tool.media / "q").string()))
            << r.output;
        EXPECT_TRUE(contains(r.output, ntfs ? "NTFS through" : "FAT32 through")) << r.output;
        EXPECT_TRUE(contains(r.output, "read/write)")) << r.output;
        expectFilesThrough(s.tool.media / "q");
        // Written through the letter, found in the image once it is detached.
        EXPECT_TRUE(writeNewFile(s.tool.media / "q"));
        // A second image cannot take the same letter.
        const test::ToolResult again = s.mount(image, "Q:");
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(contains(again.output, "q: is in use: it holds " + image.string()))
            << again.output;

        expectDetached(s, image, "q:");
        EXPECT_EQ(fs::file_size(image), bytes);
        EXPECT_EQ(newFileIn(image, ntfs), test::fileContent("new.bin", 5000));
    }
}

// Without --read-write a complete image is looked at, never changed: a write through the letter
// fails and the image keeps every byte.
TEST(FileDiskLoop, CompleteImagesMountReadOnlyUnlessAsked) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        Session s;
        const fs::path image = s.completeImage(ntfs);
        const std::vector<uint8_t> before = test::loadFile(image);

        const test::ToolResult r = s.mount(image, "q:");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(contains(r.output, ", read-only)")) << r.output;
        expectFilesThrough(s.tool.media / "q");
        EXPECT_FALSE(writeNewFile(s.tool.media / "q")) << "a read-only image took a write";

        expectDetached(s, image, "q:");
        EXPECT_EQ(test::loadFile(image), before) << "the image was changed";
    }
}

// The same file reached twice, whatever its name: two attachments that could both write would
// overwrite each other's changes, and one that writes changes the file system under a read-only
// one. Read-only next to read-only is fine. Checked against every loop device on the machine, not
// only filedisk's own.
TEST(FileDiskLoop, AnAttachedImageIsNeverAttachedAgainWhereEitherCouldWrite) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    Session s;
    const fs::path image = s.completeImage(false);
    const fs::path link = s.image("same file.RAWC");
    fs::create_hard_link(image, link);

    ASSERT_EQ(s.mount(image, "q:", true).exitCode, 0);
    EXPECT_TRUE(writeNewFile(s.tool.media / "q"));
    for (const bool readWrite : {true, false}) {
        SCOPED_TRACE(readWrite ? "then read/write" : "then read-only");
        const test::ToolResult r = s.mount(link, "r:", readWrite);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(contains(r.output, "filedisk: " + link.string() + " is attached already"))
            << r.output;
        EXPECT_TRUE(contains(r.output, "read/write as q:")) << r.output;
        EXPECT_FALSE(fs::exists(s.tool.media / "r"));
    }
    // Nothing written through q: was lost to a second writer.
    expectDetached(s, image, "q:");
    EXPECT_EQ(newFileIn(image, false), test::fileContent("new.bin", 5000));

    // Read-only twice is fine; writing next to either is refused.
    ASSERT_EQ(s.mount(image, "q:").exitCode, 0);
    const test::ToolResult second = s.mount(link, "r:");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    expectFilesThrough(s.tool.media / "r");
    const test::ToolResult writer = s.mount(image, "s:", true);
    EXPECT_EQ(writer.exitCode, 1) << writer.output;
    EXPECT_TRUE(contains(writer.output, "read-only as q:")) << writer.output;
    EXPECT_EQ(s.tool.filedisk({"/umount", "r:"}).exitCode, 0);
    expectDetached(s, image, "q:");

    // A loop device that filedisk did not make counts as well.
    const test::ToolResult other =
        test::runTool({"losetup", "--find", "--show", "--read-only", image.string()});
    ASSERT_EQ(other.exitCode, 0) << other.output;
    const test::ToolResult refused = s.mount(link, "q:", true);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(
        contains(refused.output, other.output.substr(0, other.output.size() - 1) + " read-only"))
        << refused.output;
}

// A read/write attachment warns that the image's checksum will no longer hold; once the image was
// written, /umount renames FILE.sha256 to FILE.sha256.old, so that no check takes the changed
// image for the one the checksum describes. A read-only attachment leaves it alone.
TEST(FileDiskLoop, AWrittenImageHasItsChecksumSetAside) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        Session s;
        const fs::path image = s.completeImage(ntfs);
        const fs::path sum = image.string() + ".sha256";
        const fs::path old = image.string() + ".sha256.old";
        const test::ToolResult hashed = test::runTool({"sha256sum", image.string()});
        ASSERT_EQ(hashed.exitCode, 0);
        std::ofstream(sum) << hashed.output;

        test::ToolResult r = s.mount(image, "q:");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(contains(r.output, "sha256")) << r.output;
        r = s.tool.filedisk({"/umount", "q:"});
        EXPECT_FALSE(contains(r.output, "sha256")) << r.output;
        EXPECT_EQ(test::readFile(sum), hashed.output);
        EXPECT_FALSE(fs::exists(old));

        r = s.mount(image, "q:", true);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(contains(
            r.output, "filedisk: warning: " + sum.string() + " will no longer match the image"))
            << r.output;
        EXPECT_TRUE(writeNewFile(s.tool.media / "q"));
        r = s.tool.filedisk({"/umount", "q:"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(contains(r.output, sum.string() + " was renamed " + old.string())) << r.output;
        EXPECT_FALSE(fs::exists(sum));
        EXPECT_EQ(test::readFile(old), hashed.output);
        EXPECT_NE(test::runTool({"sha256sum", "-c", old.string()}).exitCode, 0)
            << "the image did not change";
    }
}

// The program's own truncated image (it ends after the last used cluster) is shorter than its file
// system: attached read-only, every file readable, the image never written or grown.
TEST(FileDiskLoop, ATruncatedFat32ImageMountsReadOnly) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    Session s;
    const fs::path volume = s.image("fat32.img");
    ASSERT_EQ(test::makeFatVolume(volume, 32, 4096, kFiles, {}, test::FatAccess::fusefat), "");
    const fs::path machine = s.temp / "machine";
    test::MachineBuilder builder(machine);
    builder.addImageVolume('d', volume);
    builder.write();
    const fs::path image = s.image("fat32.RAWT");
    const test::CliRun created = test::cli(
        {"--machine", machine.string(), "image", "create", "d:", image.string(), "--truncated"});
    ASSERT_EQ(created.status, 0) << created.err;
    const uintmax_t bytes = fs::file_size(image);
    ASSERT_LT(bytes, fs::file_size(volume));
    const std::vector<uint8_t> before = test::loadFile(image);

    const test::ToolResult r = s.mount(image, "r:");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "read-only: the image is shorter than its file system)"))
        << r.output;
    expectFilesThrough(s.tool.media / "r");
    EXPECT_FALSE(writeNewFile(s.tool.media / "r")) << "a read-only image took a write";

    expectDetached(s, image, "r:");
    EXPECT_EQ(fs::file_size(image), bytes);
    EXPECT_EQ(test::loadFile(image), before);
}

// The per-mount options of the mount on `dir` in /proc/self/mountinfo ("ro,nosuid,..."); empty
// when nothing is mounted there.
std::string mountOptions(const fs::path& dir) {
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options;
        fields >> id >> parent >> device >> root >> point >> options;
        if (point == dir.string()) return options;
    }
    return {};
}

bool hasOption(const std::string& options, const std::string& option) {
    return contains("," + options + ",", "," + option + ",");
}

// `argv` run as the user `uid` with the group `gid` and no other groups.
test::ToolResult runAs(uid_t uid, gid_t gid, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(uid),
                               "--regid=" + std::to_string(gid), "--clear-groups"});
    return test::runTool(argv);
}

// filedisk runs as root for the user who started it (here the user nobody, as sudo names it): the
// image is opened with that user's rights, read/write only when that user may write the file, and
// a file that user may not read is not mounted at all. Whatever the image holds, nothing on it
// runs or acts as a device or a set-user-ID program, and its files are that user's alone.
TEST(FileDiskLoop, AnImageIsMountedForTheUserWhoStartedFilediskWithThatUsersRights) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    if (!test::haveTool("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "this system has no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const std::vector<std::string> asNobody{"SUDO_UID=" + std::to_string(uid),
                                            "SUDO_GID=" + std::to_string(gid)};
    Session s;
    fs::permissions(s.temp.path(), fs::perms::owner_all | fs::perms::group_exec |
                                       fs::perms::others_exec);  // nobody may reach the image
    const fs::path image = s.completeImage(false);               // root's, mode 0644
    const fs::path dir = s.tool.media / "q";
    for (const bool nobodyOwns : {false, true}) {
        SCOPED_TRACE(nobodyOwns ? "nobody's image" : "root's image");
        if (nobodyOwns) {
            ASSERT_EQ(::chown(image.c_str(), uid, gid), 0);
        }
        const test::ToolResult r = s.mount(image, "q:", true, asNobody);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        if (nobodyOwns) {
            EXPECT_TRUE(contains(r.output, ", read/write)")) << r.output;
        } else {
            EXPECT_TRUE(contains(r.output, ", read-only: nobody may not write the image)"))
                << r.output;
            EXPECT_TRUE(contains(r.output, "filedisk: warning: nobody may not write " +
                                               image.string() +
                                               " (Permission denied), so it is mounted read-only"))
                << r.output;
        }
        const std::string options = mountOptions(dir);
        for (const char* option : {"nosuid", "nodev", "noexec"})
            EXPECT_TRUE(hasOption(options, option)) << option << " missing in " << options;
        EXPECT_TRUE(hasOption(options, nobodyOwns ? "rw" : "ro")) << options;
        for (const fs::path& file : {dir, dir / "a.bin"}) {
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_uid, uid) << file;
            EXPECT_EQ(st.st_gid, gid) << file;
            EXPECT_EQ(st.st_mode & 077, 0u) << file << " is open to others";
        }
        EXPECT_EQ(runAs(uid, gid, {"cat", (dir / "b.bin").string()}).output,
                  test::fileContent("b.bin", 3333));
        EXPECT_NE(runAs(1, 1, {"ls", dir.string()}).exitCode, 0) << "another user looked in";
        EXPECT_EQ(runAs(uid, gid, {"touch", (dir / "new.txt").string()}).exitCode == 0, nobodyOwns);
        expectDetached(s, image, "q:");
    }

    ASSERT_EQ(::chown(image.c_str(), 0, 0), 0);
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
    const test::ToolResult r = s.mount(image, "q:", false, asNobody);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(contains(r.output, "filedisk: " + image.string() +
                                       " cannot be opened by nobody: Permission denied\n"))
        << r.output;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(loopsOf(image), "");
}

}  // namespace
}  // namespace sectorama
