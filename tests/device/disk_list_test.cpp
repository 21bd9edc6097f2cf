// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "device/disk_list.h"
#include "device/size_text.h"
#include "platform/virtual/virtual_platform.h"
#include "support/machine_builder.h"
#include "support/scripted_views.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

using test::MachineBuilder;
using test::ScriptedMessages;
using test::TempDir;

// Writes the machine description, then loads it as a virtual platform. A failed load fails the
// test but still returns, giving back an empty pointer.
std::unique_ptr<Platform> load(const MachineBuilder& builder) {
    builder.write();
    VirtualLoad loaded = loadVirtualMachine(builder.dir().string());
    EXPECT_TRUE(loaded.platform) << loaded.error;
    return std::move(loaded.platform);
}

TEST(ListDisks, StopsAtTheFirstMissingNumberAndAppendsWithoutClearing) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 2048);
    machine.addDisk(1, 2048);
    machine.addDisk(3, 2048);  // after a gap: never reached
    auto platform = load(machine);
    ScriptedMessages messages;
    std::vector<std::string> list;
    // Each name is appended to the list in the order listDisks reports it.
    const auto append = [&](const std::string& n) { list.push_back(n); };

    EXPECT_EQ(listDisks(*platform, messages, append), EnumerationOutcome::Complete);
    EXPECT_EQ(list, (std::vector<std::string>{"0", "1"}));
    // A second call appends again and does not clear, so emptying the list between runs is the
    // caller's job.
    listDisks(*platform, messages, append);
    EXPECT_EQ(list, (std::vector<std::string>{"0", "1", "0", "1"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ListDisks, NoDiskZeroLeavesTheListUnchanged) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // Disk 0 reports its open as missing, so enumeration stops before disk 1. The outcome is still
    // Complete and no message is shown.
    machine.addDisk(0, 2048, {}, {{"open", "missing"}});
    machine.addDisk(1, 2048);
    auto platform = load(machine);
    ScriptedMessages messages;
    std::vector<std::string> list;
    EXPECT_EQ(listDisks(*platform, messages, [&](const std::string& n) { list.push_back(n); }),
              EnumerationOutcome::Complete);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ListDisks, AnAccessDeniedDiskIsFatalWithTheSystemsText) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 2048);
    // Disk 1 refuses access. Disk 0 stays in the list, and one error box joins the fixed text and
    // the system's text with CRLF.
    machine.addDisk(1, 2048, {}, {{"open", "denied"}});
    auto platform = load(machine);
    ScriptedMessages messages;
    std::vector<std::string> list;
    EXPECT_EQ(listDisks(*platform, messages, [&](const std::string& n) { list.push_back(n); }),
              EnumerationOutcome::Fatal);
    EXPECT_EQ(list, (std::vector<std::string>{"0"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Error getting physical drive information:\r\nPermission denied");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.shown[0].title, "Sectorama");
}

TEST(SystemErrorText, UnknownCodesGiveEmptyText) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    auto platform = load(machine);
    // ENOENT gives the C library's wording. A code the system does not know gives an empty string,
    // not a generic text.
    EXPECT_EQ(systemErrorText(*platform, ENOENT), "No such file or directory");
    EXPECT_EQ(systemErrorText(*platform, 99999), "");
}

TEST(Geometry, AutoGeometryFromTheImageAndUnreadableDisksAsZeros) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    // One cylinder is 255 × 63 = 16065 sectors. Ten cylinders make 160650 sectors, so the 5 extra
    // sectors are dropped and the automatic geometry gives 10 cylinders.
    machine.addDisk(0, 255ull * 63 * 10 + 5);  // ten whole cylinders and a little more
    machine.addDisk(1, 2048, {}, {{"geometry", "9729/255/63"}});
    auto platform = load(machine);

    const DiskGeometry auto0 = getGeometry(*platform, 0);
    EXPECT_EQ(auto0.cylinders, 10);
    EXPECT_EQ(auto0.tracksPerCylinder, 255u);
    EXPECT_EQ(auto0.sectorsPerTrack, 63u);
    EXPECT_EQ(auto0.bytesPerSector, 512u);
    // 9729 × 255 × 63 = 156,296,385 sectors. The count comes from the configured geometry, not
    // from the 2048-sector image.
    EXPECT_EQ(totalSectors(getGeometry(*platform, 1)), 156296385);

    // Disk 7 does not exist. Its geometry reads as zeros, and the size formats as zero kilobytes.
    const DiskGeometry missing = getGeometry(*platform, 7);
    EXPECT_EQ(missing.cylinders, 0);
    EXPECT_EQ(totalSectors(missing), 0);
    EXPECT_EQ(sizeText(sizeInBytes(missing)), "0.00 Kb");
}

TEST(Geometry, CylindersAbove32BitsAreUsedWhole) {
    TempDir dir;
    MachineBuilder machine(dir.path());
    machine.addDisk(0, 2048, {}, {{"geometry", "4294967297/255/63"}});  // 2^32 + 1 cylinders
    auto platform = load(machine);
    const DiskGeometry g = getGeometry(*platform, 0);
    // The cylinder count and the products built from it stay in 64 bits. Nothing here is cut to 32
    // bits.
    EXPECT_EQ(g.cylinders, 4294967297);
    EXPECT_EQ(totalSectors(g), 4294967297LL * 255 * 63);
    EXPECT_EQ(sizeInBytes(g), 4294967297LL * 255 * 63 * 512);
}

TEST(SizeText, ThresholdsAndRounding) {
    const NumericFormat english;
    // Each unit starts at an exact power of 1024, and one byte less stays in the unit below. For
    // example, 1,048,575 bytes is 1023.999 Kb, which rounds to 1,024.00 Kb. The last case is about
    // 1.0000000002 × 16065 × 2 Tb, which shows as 32,130.00.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 Kb"},
        {1048575, "1,024.00 Kb"},
        {1048576, "1.00 Mb"},
        {1073741823, "1,024.00 Mb"},
        {1073741824, "1.00 Gb"},
        {80023749120, "74.53 Gb"},
        {1099511627776, "1.00 Tb"},
        {4294967297LL * 255 * 63 * 512, "32,130.00 Tb"},
    };
    for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes, english), c.text) << c.bytes;
}

TEST(FormatNum, FollowsTheNumericConventions) {
    // The three fields are the decimal sign, the group separator and the group size. With a group
    // size of 0 there are no separators. Two decimals are kept in every case.
    NumericFormat german{",", ".", 3};
    EXPECT_EQ(formatNum(1234567.891, german), "1.234.567,89");
    EXPECT_EQ(formatNum(0.5, NumericFormat{}), "0.50");
    EXPECT_EQ(formatNum(-1024, NumericFormat{}), "-1,024.00");
    EXPECT_EQ(formatNum(1234.5, NumericFormat{".", "", 0}), "1234.50");
}

TEST(FormatNum, TheCLocaleCountsAsEnglish) {
    // Under the C locale, userNumericFormat still gives comma grouping and a point for decimals.
    // The variable is unset straight after reading the format, before any check, so later tests do
    // not see it.
    setenv("LC_ALL", "C", 1);
    const NumericFormat c = userNumericFormat();
    unsetenv("LC_ALL");
    EXPECT_EQ(formatNum(1024, c), "1,024.00");
}

}  // namespace
}  // namespace sectorama
