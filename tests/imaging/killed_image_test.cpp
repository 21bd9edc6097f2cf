// SPDX-License-Identifier: GPL-3.0-or-later
// A run of image creation killed at a random moment (SIGKILL: no handler, no cleanup, as a crash
// or a power cut) never changes an existing image file; the next run finishes over what the
// killed one left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/sector_pattern.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

TEST(KilledImageCreation, NeverChangesAnExistingImage) {
    if (!test::haveTool("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat is not installed";
    test::TempDir dir;
    const fs::path volume = dir / "volumes/c.img";
    fs::create_directories(volume.parent_path());
    std::ofstream(volume, std::ios::binary).close();
    fs::resize_file(volume, 256 << 20);  // large enough that a run takes a while
    ASSERT_EQ(test::runTool({"mkfs.vfat", "-F", "32", "-n", "BIG", volume.string()}).exitCode, 0);
    test::MachineBuilder machine(dir.path());
    machine.addImageVolume('c', volume);
    machine.write();
    const fs::path image = dir / "c.RAWC";
    test::writePatternImage(image, 16384, 16384);  // the old image, 8 MiB
    const auto old = test::readAt(image, 0, 16384 * 512);
    const std::vector<std::string> args{"--machine", dir.path().string(), "image",      "create",
                                        "c:",        image.string(),      "--complete", "--yes"};

    // After every kill the file is the old image, byte for byte, or (a kill that came after the
    // run had put its image in place) the whole new one; never anything in between.
    const auto volumeStart = test::readAt(volume, 0, 1 << 20);
    auto isWholeNewImage = [&] {
        return fs::file_size(image) == fs::file_size(volume) &&
               test::readAt(image, 0, 1 << 20) == volumeStart;
    };
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 300);
    int kills = 0;
    int interrupted = 0;  // kills that left the old image: the run had not ended
    for (int attempt = 0; attempt < 40 && kills < 10; ++attempt) {
        test::CliProcess run(args);
        ASSERT_TRUE(run.waitFor("Blocks to read:")) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        run.signal(SIGKILL);
        if (run.finish() != -1) continue;  // it ended before the signal came
        ++kills;
        const bool unchanged =
            fs::file_size(image) == old.size() && test::readAt(image, 0, old.size()) == old;
        ASSERT_TRUE(unchanged || isWholeNewImage()) << "after kill " << kills;
        if (unchanged) {
            ++interrupted;
        } else {
            std::ofstream(image, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(old.data()),
                       static_cast<std::streamsize>(old.size()));
        }
    }
    EXPECT_EQ(kills, 10);
    EXPECT_GE(interrupted, 1);
    // A run left alone finishes and leaves nothing beside the image.
    test::CliProcess finished(args);
    EXPECT_EQ(finished.finish(), 0) << finished.err();
    EXPECT_EQ(fs::file_size(image), fs::file_size(volume));
    EXPECT_FALSE(fs::exists(image.string() + ".partial"));
}

}  // namespace
}  // namespace sectorama
