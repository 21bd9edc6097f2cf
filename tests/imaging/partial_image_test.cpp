// SPDX-License-Identifier: GPL-3.0-or-later
// Partial images (what a full disk, Ctrl-C or a crash leaves) are refused before a restore writes
// anything, judged by the allocation inside the image itself; whole images still restore.
#include <gtest/gtest.h>

#include "imaging/real_volumes.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::kMiB;

// c: a volume with files that reach far into it, d: a fresh volume of the same kind and size.
struct PartialImages {
    explicit PartialImages(bool ntfsKind) : ntfs(ntfsKind) {
        fs::create_directories(dir / "volumes");
        // Enough data that the used area runs past the prefixes cut below.
        std::vector<test::TestFile> files = test::kFiles;
        files.push_back({"LARGE.BIN", 30 * kMiB});
        const uint64_t size = ntfs ? 64 * kMiB : 48 * kMiB;
        if (ntfs) {
            test::makeNtfs(source, size, dir.path(), files);
            test::makeNtfs(fresh, size, dir.path());
        } else {
            test::makeFat32(source, size, dir.path(), files);
            test::makeFat32(fresh, size, dir.path());
        }
        test::MachineBuilder machine(dir.path());
        machine.setMachine("safe_mode", "yes");
        machine.addImageVolume('c', source);
        machine.addImageVolume('d', fresh);
        machine.write();
    }
    test::CliRun image(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir.path().string(), "image"});
        return test::cli(args);
    }
    // A copy of the first `bytes` of `from` named `name`.
    fs::path prefix(const fs::path& from, const std::string& name, uint64_t bytes) {
        const fs::path to = dir / name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::resize_file(to, bytes);
        return to;
    }

    bool ntfs;
    test::TempDir dir;
    fs::path source = dir / "volumes/c.img";
    fs::path fresh = dir / "volumes/d.img";
};

TEST(PartialImage, IsRefusedWithBothNumbersAndNothingIsWritten) {
    for (const bool ntfs : {false, true}) {
        SCOPED_TRACE(ntfs ? "NTFS" : "FAT32");
        const std::string missing = ntfs ? test::missingTools({"mkntfs", "ntfscp"})
                                         : test::missingTools({"mkfs.vfat", "mcopy"});
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        PartialImages t(ntfs);
        const fs::path complete = t.dir / "c.RAWC";
        const fs::path truncated = t.dir / "c.RAWT";
        ASSERT_EQ(t.image({"create", "c:", complete.string(), "--complete"}).status, 0);
        ASSERT_EQ(t.image({"create", "c:", truncated.string(), "--truncated"}).status, 0);
        // The truncated image ends where the used area does; the file system ends with the volume.
        const uint64_t usedEnd = fs::file_size(truncated) / 512;
        const uint64_t fsEnd =
            ntfs ? fs::file_size(complete) / 512 - 1 : fs::file_size(complete) / 512;
        const uint64_t cut = (ntfs ? 10 : 20) * kMiB;
        ASSERT_GT(usedEnd, cut / 512);
        struct Case {
            fs::path image;
            std::string reason;
        };
        const Case cases[] = {
            {t.prefix(truncated, "cut.RAWT", cut),
             "before the end of its last used cluster at sector " + std::to_string(usedEnd) + "."},
            {t.prefix(complete, "cut.RAWC", cut),
             "before the end of its file system at sector " + std::to_string(fsEnd) + "."},
            {t.prefix(complete, "short.RAWC", fsEnd * 512 - 512),
             "before the end of its file system at sector " + std::to_string(fsEnd) + "."},
            {t.prefix(truncated, "short.RAWT", usedEnd * 512 - 512),
             "before the end of its last used cluster at sector " + std::to_string(usedEnd) + "."},
        };
        const auto before =
            test::readAt(t.fresh, 0, static_cast<std::size_t>(fs::file_size(t.fresh)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.image.filename().string());
            const auto run = t.image({"restore", c.image.string(), "d:", "--yes"});
            EXPECT_EQ(run.status, 1) << run.err;
            const std::string ends =
                "The image file ends at sector " + std::to_string(fs::file_size(c.image) / 512);
            // The NTFS prefixes may also lose the $Bitmap itself, which refuses them all the same.
            const bool bitmapLost = ntfs && run.err.find("cannot be read") != std::string::npos;
            EXPECT_NE(run.err.find("error: " + ends +
                                   (bitmapLost ? ", and the allocation" : ", " + c.reason)),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(run.err.find("sectors to read:"), std::string::npos) << run.err;
        }
        EXPECT_TRUE(test::readAt(t.fresh, 0, before.size()) == before);
        // The images as made restore.
        for (const fs::path& whole : {truncated, complete}) {
            const auto run = t.image({"restore", whole.string(), "d:", "--yes"});
            EXPECT_EQ(run.status, 0) << run.err;
        }
        for (const auto& f : test::kFiles)
            EXPECT_TRUE(test::readBack(ntfs, t.fresh, f) == test::contentOf(f)) << f.path;
    }
}

// No file system the program can read in sector 0, or an allocation that lies beyond the image's
// end: whether the image is whole cannot be told, so it is not restored.
TEST(PartialImage, AnImageWhoseAllocationCannotBeReadIsRefused) {
    const std::string missing = test::missingTools({"mkfs.vfat"});
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    PartialImages t(false);
    const fs::path complete = t.dir / "c.RAWC";
    ASSERT_EQ(t.image({"create", "c:", complete.string(), "--complete"}).status, 0);
    // The boot sector alone: its FAT lies beyond the end.
    const fs::path bootOnly = t.prefix(complete, "boot.RAWT", 512);
    const auto before = test::readAt(t.fresh, 0, 1 << 20);
    const auto run = t.image({"restore", bootOnly.string(), "d:", "--yes"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("error: The image file ends at sector 1, and the allocation of its file "
                           "system (its FAT "
                           "or NTFS $Bitmap) cannot be read from it.\nIt is incomplete and is not "
                           "restored; nothing "
                           "was written.\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(test::readAt(t.fresh, 0, 1 << 20) == before);
}

}  // namespace
}  // namespace sectorama
