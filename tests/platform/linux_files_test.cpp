// SPDX-License-Identifier: GPL-3.0-or-later
// The linux backend on plain files: open modes, sharing, positioned transfers, error texts and the
// file system that holds a path.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <linux/magic.h>
#include <fstream>
#include <functional>

#include "device/open_modes.h"
#include "imaging/image_replacement.h"
#include "platform/linux/linux_platform.h"
#include "rescue/file_beside.h"
#include "support/page_cache.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Read and write access together, as the tests open most files.
constexpr uint32_t kReadWrite = kGenericRead | kGenericWrite;

// The span views the text's own bytes without copying, so the text must outlive it.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads the whole file in binary mode, so bytes come back exactly as stored.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The platform's settings file points into the test's own temporary folder.
class LinuxFiles : public ::testing::Test {
  protected:
    LinuxFiles() {
        LinuxPlatformOptions options;
        options.settingsFile = (temp / "registry.ini").string();
        platform = makeLinuxPlatform(options);
    }
    // Content is written only when given. Without it the call just returns the path, so
    // "missing.img" stays absent.
    std::string file(const std::string& name, std::optional<std::string> content = std::nullopt) {
        const fs::path path = temp / name;
        if (content) std::ofstream(path, std::ios::binary) << *content;
        return path.string();
    }
    OpenResult open(const std::string& path, uint32_t access, uint32_t share, uint32_t creation) {
        return platform->open(path, OpenRequest{access, share, creation, 0});
    }

    test::TempDir temp;
    std::unique_ptr<Platform> platform;
};

// Share mode 0 or 3 on either side: the second open succeeds only when both opens pass 3. A
// refused open reports EBUSY, and the same open succeeds once the first handle is closed.
TEST_F(LinuxFiles, ShareModeZeroExcludesEveryOtherOpenUntilClosed) {
    struct Row {
        uint32_t firstShare;
        uint32_t secondShare;
        bool secondOpens;
    };
    // Each row remakes "shared.img"; the first handle from the row before is released at the end
    // of that row's iteration.
    const Row rows[] = {{0, 0, false}, {0, 3, false}, {3, 0, false}, {3, 3, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.firstShare) + " then " + std::to_string(row.secondShare));
        const std::string path = file("shared.img", "data");
        OpenResult first = open(path, kReadWrite, row.firstShare, kOpenAlways);
        ASSERT_TRUE(first.ok());
        OpenResult second = open(path, kGenericRead, row.secondShare, kOpenExisting);
        EXPECT_EQ(second.ok(), row.secondOpens);
        if (!second.ok()) {
            EXPECT_EQ(second.error.code, EBUSY);
            first.handle->close();
            EXPECT_TRUE(open(path, kGenericRead, row.secondShare, kOpenExisting).ok());
        }
    }
}

TEST_F(LinuxFiles, CreationRules) {
    const std::string existing = file("existing.img", "abcdef");
    {
        OpenResult opened = open(existing, kReadWrite, 0, kOpenAlways);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.handle->write(bytesOf("XY")), 2u);
    }
    // OPEN_ALWAYS does not truncate an existing file: two bytes written at offset 0 replace "ab"
    // and keep "cdef".
    EXPECT_EQ(contentOf(existing), "XYcdef") << "OPEN_ALWAYS writes from byte 0 and keeps the tail";

    // CREATE_NEW over an existing file fails with EEXIST and leaves its content alone.
    EXPECT_EQ(open(existing, kGenericWrite, 3, kCreateNew).error.code, EEXIST);
    EXPECT_EQ(contentOf(existing), "XYcdef");

    const std::string missing = file("missing.img");
    // OPEN_EXISTING on a missing file is not-found and must create nothing.
    EXPECT_TRUE(open(missing, kGenericRead, 3, kOpenExisting).error.notFound());
    EXPECT_FALSE(fs::exists(missing));
    for (uint32_t creation : {kCreateNew, kOpenAlways}) {
        // The file is removed before each mode, so OPEN_ALWAYS is also checked creating a file,
        // not just reopening the one CREATE_NEW left.
        fs::remove(missing);
        OpenResult created = open(missing, kGenericWrite, 3, creation);
        ASSERT_TRUE(created.ok()) << creation;
        EXPECT_EQ(created.handle->write(bytesOf("new")), 3u);
        created.handle->close();
        EXPECT_EQ(contentOf(missing), "new");
    }
}

// What the program makes for the user (an image, its records, a backup) is readable by its owner
// alone, and belongs to the user a root process works for, whatever the umask; nothing is made
// through a link or over a file that is there.
TEST_F(LinuxFiles, FilesMadeForTheUserAreTheirsAndNoOneElses) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody here";
    const bool root = ::geteuid() == 0;
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    // The platform acts for user nobody; as root, the files it makes must belong to nobody's uid
    // and gid.
    options.invokingUser = InvokingUser{nobody->pw_uid, nobody->pw_gid, "nobody", "/"};
    const std::unique_ptr<Platform> forUser = makeLinuxPlatform(options);
    // With the umask set to 0, a mode of 0600 shows that the code chooses the mode itself rather
    // than relying on a restrictive umask. The old umask is restored after the loop.
    const mode_t umask = ::umask(0);
    struct Made {
        const char* name;
        std::function<bool(const std::string& path)> make;
    };
    const Made made[] = {{"partial image",
                          [&](const std::string& path) {
                              ImageReplacement replacement(*forUser, path);
                              return replacement.open().ok();
                          }},
                         {"map", [&](const std::string& path) {
                              // writeFileBeside returns something whose false value means success,
                              // hence the negation. It is given path + ".partial", the same name
                              // the check below looks at.
                              return !writeFileBeside(*forUser, path + ".partial",
                                                      bytesOf("0x0 + 1\n"));
                          }}};
    for (const Made& m : made) {
        SCOPED_TRACE(m.name);
        const std::string path = file(std::string(m.name) + ".RAWC");
        ASSERT_TRUE(m.make(path));
        struct stat st {};
        // lstat, not stat, so a link left at the name would show as a link rather than as its
        // target.
        ASSERT_EQ(::lstat((path + ".partial").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(st.st_uid, nobody->pw_uid);
            EXPECT_EQ(st.st_gid, nobody->pw_gid);
        }
    }
    ::umask(umask);
    // The skip comes after the checks, so a non-root run still tests the mode and then reports the
    // ownership part as skipped.
    if (!root) GTEST_SKIP() << "the hand-over to another user needs root";
}

// A link or a file at the name is refused (EEXIST) and left as it was.
TEST_F(LinuxFiles, AUserFileIsNeverMadeThroughALinkOrOverAFile) {
    const std::string target = file("target", "untouched");
    const std::string link = (temp / "link").string();
    fs::create_symlink(target, link);
    const std::string dangling = (temp / "dangling").string();
    fs::create_symlink(temp / "nowhere", dangling);
    // The link to an existing file, the dangling link and the plain file all must fail with
    // EEXIST.
    for (const std::string& path : {link, dangling, target}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform->createUserFile(path).error.code, EEXIST);
    }
    EXPECT_EQ(contentOf(target), "untouched");
    // Creating through the dangling link would have made "nowhere"; its absence shows the link was
    // not followed.
    EXPECT_FALSE(fs::exists(temp / "nowhere"));
}

// A path checked by name can be swapped for a link to a device before it is opened: an image file
// is judged by what the open returned. Special files are opened without waiting (a FIFO would
// block a reading open) and refused; a regular file behind a link is fine.
TEST_F(LinuxFiles, ImageFilesMustBeRegularFilesJudgedOnWhatWasOpened) {
    // One name links to a character device and one is a FIFO. Both carry the image extension, so
    // only what the open returns can tell them from images.
    fs::create_symlink("/dev/null", temp / "null.RAWC");
    ASSERT_EQ(::mkfifo((temp / "fifo.RAWC").c_str(), 0600), 0);
    const std::string real = file("real.RAWC", "image");
    fs::create_symlink(real, temp / "link.RAWC");
    for (OpenMode mode : {OpenMode::modeImageCreate, OpenMode::modeImageOpen}) {
        for (const char* name : {"null.RAWC", "fifo.RAWC"}) {
            SCOPED_TRACE(std::string(name) + " " + openModeRow(mode).name);
            // Both modes must refuse both special files, with the problem text saying "not a
            // regular file"; the test finishing also shows the FIFO open did not hang.
            const OpenResult opened = openDevice(*platform, (temp / name).string(), mode);
            EXPECT_FALSE(opened.ok());
            EXPECT_NE(opened.problem.find("not a regular file"), std::string::npos)
                << opened.problem;
        }
        OpenResult linked = openDevice(*platform, (temp / "link.RAWC").string(), mode);
        ASSERT_TRUE(linked.ok());
        EXPECT_EQ(linked.handle->kind(), HandleKind::RegularFile);
    }
    // Opening an existing image for reading refuses the FIFO and a folder too.
    const OpenResult read =
        openImageFile(*platform, (temp / "fifo.RAWC").string(), OpenMode::modeRead);
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(openImageFile(*platform, temp.path().string(), OpenMode::modeRead).ok())
        << "a folder";
    // Outside the image paths, a character device opens normally and reports its kind.
    EXPECT_EQ(openDevice(*platform, "/dev/null", OpenMode::modeRead).handle->kind(),
              HandleKind::CharacterDevice);
}

TEST_F(LinuxFiles, TransfersAdvanceByTheirCountAndStopShortAtTheEnd) {
    // 1000 bytes read in 512-byte reads give 512, then 488 (what is left), then 0 at the end;
    // after a seek to 600, 400 remain.
    const std::string path = file("thousand.img", std::string(1000, 'z'));
    OpenResult opened = open(path, kGenericRead, 3, kOpenExisting);
    ASSERT_TRUE(opened.ok());
    DeviceHandle& h = *opened.handle;
    std::vector<uint8_t> buf(512);
    EXPECT_EQ(h.read(buf), 512u);
    EXPECT_EQ(h.read(buf), 488u);
    EXPECT_EQ(h.read(buf), 0u);
    ASSERT_TRUE(h.seek(600));
    EXPECT_EQ(h.read(buf), 400u);
    EXPECT_EQ(h.size(), 1000u);
    // A handle opened for reading only writes nothing and reports 0 rather than failing; a plain
    // file has no geometry.
    EXPECT_EQ(h.write(bytesOf("no")), 0u) << "opened for reading only";
    EXPECT_EQ(h.geometry(), std::nullopt);
    h.close();
    // A second close does no harm, and reads after closing return 0.
    h.close();
    EXPECT_FALSE(h.isOpen());
    EXPECT_EQ(h.read(buf), 0u);

    OpenResult writeOnly = open(path, kGenericWrite, 3, kOpenExisting);
    ASSERT_TRUE(writeOnly.ok());
    // A write-only handle reads nothing.
    EXPECT_EQ(writeOnly.handle->read(buf), 0u);
    ASSERT_TRUE(writeOnly.handle->seek(998));
    // "tail" at offset 998 grows the file to 1002 bytes; truncating to 999 keeps 998 'z' followed
    // by "t".
    EXPECT_EQ(writeOnly.handle->write(bytesOf("tail")), 4u);
    EXPECT_TRUE(writeOnly.handle->flush());
    EXPECT_TRUE(writeOnly.handle->truncate(999));
    EXPECT_EQ(contentOf(path), std::string(998, 'z') + "t");
}

// Once a flush has put an image's pages on the device they leave the page cache (an image of a
// whole disk would otherwise push everything else out of memory), and the file is as written. A
// handle that only read keeps the file's pages when it is flushed (a read-only run flushes its
// source).
TEST_F(LinuxFiles, AFlushedImageLeavesThePageCacheWhatWasOnlyReadStays) {
    // On tmpfs the pages are the file's only storage, so they can never leave the cache.
    struct statfs st {};
    if (::statfs(temp.path().c_str(), &st) == 0 && st.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "the test folder is on tmpfs, whose pages are the file itself";
    const std::string path = (temp / "c.RAWC").string();
    OpenResult image = openDevice(*platform, path, OpenMode::modeImageCreate);
    ASSERT_TRUE(image.ok());
    std::vector<uint8_t> data(4 << 20);
    // Each 4096-byte page holds its index + 1 cast to a byte, so the value wraps every 256 pages
    // (page 255 holds 0) and misplaced pages are caught.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 4096 + 1);
    ASSERT_EQ(image.handle->write(data), data.size());
    EXPECT_GT(test::cachedPages(path), 0u) << "written through the cache";
    ASSERT_TRUE(image.handle->flush());
    // After the flush no page of the image remains cached.
    EXPECT_EQ(test::cachedPages(path), 0u);
    image.handle->close();
    const std::string content = contentOf(path);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), content.begin(), content.end(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

    OpenResult reader = openDevice(*platform, path, OpenMode::modeRead);
    ASSERT_TRUE(reader.ok());
    // The read reuses the buffer that was written, so every page of the file is read back once.
    ASSERT_EQ(reader.handle->read(data), data.size());
    const std::size_t cached = test::cachedPages(path);
    EXPECT_GT(cached, 0u);
    ASSERT_TRUE(reader.handle->flush());
    // Flushing a handle that only read leaves the cached page count exactly as it was.
    EXPECT_EQ(test::cachedPages(path), cached);
}

TEST_F(LinuxFiles, PathsThatNameNothingAreNotFound) {
    // The first drive letter past those the platform lists, counting from c, so it names no drive
    // here.
    char unused = 'c' + static_cast<char>(platform->drives().size());
    // Device paths in the Windows form: a drive number far beyond any disk, a named device, a
    // volume and a file on it. All must report not-found.
    for (const std::string& path :
         {std::string(R"(\\.\PhysicalDrive4096)"), std::string(R"(\\.\SMARTVSD)"),
          std::string(R"(\\.\)") + unused + ":", std::string(1, unused) + R"(:\boot.ini)"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(open(path, kGenericRead, 3, kOpenExisting).error.notFound());
    }
}

TEST_F(LinuxFiles, ErrorTextIsTheSystemsWordingOrNothing) {
    EXPECT_EQ(platform->errorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform->errorText(EBUSY), "Device or resource busy");
    // An errno with no known text gives an empty string rather than a generic message.
    EXPECT_EQ(platform->errorText(4242), "");
}

TEST_F(LinuxFiles, PathFsNameNamesTheMountedFileSystem) {
    struct Row {
        fs::path folder;
        long magic;
        const char* name;
    };
    // Each row is checked only where the folder really is on that file system, judged by statfs.
    const Row rows[] = {{"/dev/shm", TMPFS_MAGIC, "TMPFS"},
                        {temp.path(), EXT4_SUPER_MAGIC, "EXT4"}};
    int checked = 0;
    for (const Row& row : rows) {
        struct statfs st {};
        if (::statfs(row.folder.c_str(), &st) != 0 || st.f_type != row.magic) continue;
        SCOPED_TRACE(row.folder);
        // The path's last three parts do not exist; the name must still be that of the file system
        // holding the folder.
        EXPECT_EQ(platform->pathFsName((row.folder / "not" / "yet" / "there.img").string()),
                  row.name);
        ++checked;
    }
    // No row applied, so nothing was checked and the test reports itself skipped.
    if (checked == 0)
        GTEST_SKIP() << "neither /dev/shm on tmpfs nor the temporary folder on ext4 here";
}

}  // namespace
}  // namespace sectorama

namespace sectorama {
namespace {

// A host folder (ext4, tmpfs) keeps no attribute bits: read-only is the mode, hidden and system
// cannot be kept and say so, and a folder is a folder.
TEST(LinuxFileAttributes, ReadOnlyIsTheModeElsewhereNothingIsKept) {
    test::TempDir temp;
    LinuxPlatformOptions options;
    options.settingsFile = (temp / "registry.ini").string();
    auto platform = makeLinuxPlatform(options);
    const std::string file = (temp / "boot.ini").string();
    std::ofstream(file) << "text";
    const auto attributes = [&] { return platform->fileAttributes(file).attributes; };

    EXPECT_EQ(platform->setFileAttributes(file, kFileAttributeReadOnly).code, 0);
    EXPECT_EQ(attributes(), kFileAttributeReadOnly);
    // Read-only clears every write bit, leaving r--r--r--.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A value with bits beyond read-only fails with ENOTSUP.
    EXPECT_EQ(platform->setFileAttributes(file, 7).code, ENOTSUP);
    EXPECT_EQ(attributes(), kFileAttributeReadOnly) << "read-only is set all the same";
    EXPECT_EQ(platform->setFileAttributes(file, 0).code, 0);
    EXPECT_EQ(attributes(), 0u);
    // Clearing the attributes gives the owner write permission back.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);

    EXPECT_EQ(platform->fileAttributes(temp.path().string()).attributes, kFileAttributeDirectory);
    // removeFile refuses a folder with EISDIR.
    EXPECT_EQ(platform->removeFile(temp.path().string()).code, EISDIR);
    EXPECT_EQ(platform->removeFile(file).code, 0);
    EXPECT_TRUE(platform->fileAttributes(file).error.notFound());
    // Once the file is gone, both its attributes and a second removal report not-found.
    EXPECT_TRUE(platform->removeFile(file).notFound());
}

}  // namespace
}  // namespace sectorama
