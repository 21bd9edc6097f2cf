// filedisk on real loop devices: complete FAT32 and NTFS images attached read/write, a truncated
// FAT32 image read-only, every file read back through the letter's folder, and nothing left
// attached after /umount. The images are a few MiB, so nothing a fault writes can grow beyond them.
#include <gtest/gtest.h>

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
        for (const char* letter : {"q:", "r:"}) tool.filedisk({"/umount", letter});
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
    test::ToolResult mount(const fs::path& file, const char* letter) const {
        return tool.filedisk({"/mount", "0", file.string(), "104M", letter});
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

void expectDetached(const Session& s, const fs::path& image, const char* letter) {
    const test::ToolResult r = s.tool.filedisk({"/umount", letter});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(contains(r.output, " detached\n")) << r.output;
    EXPECT_EQ(loopsOf(image), "") << "a loop device is left";
    EXPECT_FALSE(fs::exists(s.tool.media / std::string(1, letter[0])));
    EXPECT_FALSE(fs::exists(s.tool.state / std::string(1, letter[0])));
}

TEST(FileDiskLoop, CompleteImagesMountReadWriteAndDetach) {
    if (const std::string missing = missingSupport(); !missing.empty()) GTEST_SKIP() << missing;
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        Session s;
        const fs::path image = s.image(ntfs ? "ntfs.RAWC" : "fat32.RAWC");
        const std::string made =
            ntfs ? test::makeNtfsVolume(image, 4, kFiles)
                 : test::makeFatVolume(image, 32, 4096, kFiles, {}, test::FatAccess::fusefat);
        ASSERT_EQ(made, "");
        const uintmax_t bytes = fs::file_size(image);

        const test::ToolResult r = s.mount(image, "q:");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(contains(r.output, std::string("q: is ") + image.string() + " on " +
                                           (s.tool.media / "q").string()))
            << r.output;
        EXPECT_TRUE(contains(r.output, ntfs ? "NTFS through" : "FAT32 through")) << r.output;
        EXPECT_TRUE(contains(r.output, "read/write)")) << r.output;
        expectFilesThrough(s.tool.media / "q");
        // Written through the letter, found in the image once it is detached.
        EXPECT_TRUE(std::ofstream(s.tool.media / "q/new.bin", std::ios::binary)
                    << test::fileContent("new.bin", 5000));
        // A second image cannot take the same letter.
        const test::ToolResult again = s.mount(image, "Q:");
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(contains(again.output, "q: is in use: it holds " + image.string()))
            << again.output;

        expectDetached(s, image, "q:");
        EXPECT_EQ(fs::file_size(image), bytes);
        EXPECT_EQ(test::readBack(image, "new.bin", ntfs, test::FatAccess::fusefat),
                  test::fileContent("new.bin", 5000));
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
    std::ofstream write(s.tool.media / "r/new.bin", std::ios::binary);
    write << test::fileContent("new.bin", 5000);
    write.close();
    EXPECT_FALSE(fs::exists(s.tool.media / "r/new.bin") &&
                 fs::file_size(s.tool.media / "r/new.bin") == 5000)
        << "a read-only image took a write";

    expectDetached(s, image, "r:");
    EXPECT_EQ(fs::file_size(image), bytes);
    EXPECT_EQ(test::loadFile(image), before);
}

}  // namespace
}  // namespace sectorama
