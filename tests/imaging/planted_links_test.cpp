// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program makes for the user (the partial image, rescue maps, checksum files, boot-record
// backups) are made new under names of their own: a link that someone planted at the very name a
// file is made under (the worst case: the name guessed in time) is never followed, and what it
// leads to is never written. The file is made under another name and still takes its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "bootrecords/boot_record_fixture.h"
#include "bootrecords/copy_boot_record.h"
#include "imaging/image_replacement.h"
#include "rescue/image_checksum.h"
#include "rescue/map_file.h"
#include "support/forwarding_platform.h"
#include "support/sector_pattern.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Plants a link to `victim` at the first name a file is made under, just before it is made.
class PlantingPlatform final : public test::ForwardingPlatform {
  public:
    PlantingPlatform(Platform& inner, fs::path victim)
        : ForwardingPlatform(inner), victim_(std::move(victim)) {}
    OpenResult createUserFile(std::string_view path) override {
        if (planted.empty()) {
            std::error_code ec;
            fs::create_symlink(victim_, fs::path(path), ec);
            EXPECT_FALSE(ec) << path;
            planted.insert(std::string(path));
        }
        return ForwardingPlatform::createUserFile(path);
    }
    std::set<std::string> planted;

  private:
    fs::path victim_;
};

struct Kind {
    const char* name;
    const char* file;  // the destination, in the machine's folder
    // Makes the file at `destination`; false when that failed.
    std::function<bool(Platform&, test::BootRecordMachine&, const std::string& destination)> make;
};

const Kind kKinds[] = {
    {"partial image", "out.RAWC",
     [](Platform& platform, test::BootRecordMachine&, const std::string& destination) {
         ImageReplacement replacement(platform, destination);
         const OpenResult opened = replacement.open();
         return opened.ok() && replacement.partialPath().starts_with(destination + ".partial-");
     }},
    {"rescue map", "out.RAWC.map",
     [](Platform& platform, test::BootRecordMachine&, const std::string& destination) {
         RescueMap map;
         map.areas = {{0, 512, AreaStatus::Finished}};
         return !writeRescueMapFile(platform, destination, map, MapOrigin{});
     }},
    {"checksum", "out.RAWC",
     [](Platform& platform, test::BootRecordMachine&, const std::string& image) {
         return !writeImageChecksum(platform, image, {}) &&
                fs::is_regular_file(fs::symlink_status(checksumPathOf(image)));
     }},
    {"boot-record backup", "out.MBF",
     [](Platform& platform, test::BootRecordMachine& m, const std::string& destination) {
         return copyBootRecord(platform, m.messages,
                               {BootRecordKind::MasterBootRecord, "0", destination,
                                BootRecordAction::Backup}) == BootRecordOutcome::Completed;
     }},
};

TEST(PlantedLinks, ALinkAtTheNameAFileIsMadeUnderIsNeverFollowed) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        test::BootRecordMachine m;
        const fs::path victim = m.dir / "shadow";
        const std::vector<uint8_t> secret = test::bytesOf(700, 0x5E);
        test::writeFile(victim, secret);
        PlantingPlatform planting(*m.platform, victim);
        const std::string destination = (m.dir / kind.file).string();
        EXPECT_TRUE(kind.make(planting, m, destination));

        EXPECT_EQ(test::readAt(victim, 0, secret.size() + 1), secret) << "written through a link";
        ASSERT_FALSE(planting.planted.empty());
        for (const std::string& name : planting.planted)
            EXPECT_TRUE(fs::is_symlink(name)) << name << " was replaced or removed";
        // Everything the run made is a plain file readable by its owner alone; no temporary file
        // of its own is left.
        for (const auto& entry : fs::directory_iterator(m.dir.path())) {
            const std::string name = entry.path().string();
            if (entry.path().filename().string().starts_with(".out.")) {
                EXPECT_TRUE(planting.planted.count(name) != 0) << name << " left behind";
            }
            if (fs::is_symlink(entry.symlink_status()) || entry.path() == victim ||
                !fs::is_regular_file(entry.status()) ||
                !entry.path().filename().string().starts_with("out."))
                continue;
            struct stat st {};
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        }
    }
}

}  // namespace
}  // namespace sectorama
