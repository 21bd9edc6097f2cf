// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli smart N on a virtual machine's NVMe disk and on disks behind USB bridges: the
// health log in NVMe's terms (text and --json), its history in the drive's NVMe attribute log,
// the fallback to 12-byte pass-through and the bridge that passes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "diagnostics/nvme_log.h"
#include "platform/virtual/virtual_platform.h"
#include "support/cli_run.h"
#include "support/nvme_fixtures.h"
#include "support/smart_fixtures.h"
#include "support/smart_machine.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// This is the data-units-written counter in pageWith, so the text and JSON must show a value wider
// than 64 bits without losing digits.
constexpr Uint128 kPast64{7, 3};  // 3 * 2^64 + 7 = 55340232221128654855

// Each entry is {byte offset, width in bytes, value} in the 512-byte page. The outputs checked
// below show the fields: offset 1 holds 311 K (38 °C) and offset 204 holds sensor 3's 300 K (27
// °C). Sensors left at zero are not shown. The warning byte, power-on hours and media errors vary
// per test.
test::Page pageWith(uint64_t powerOnHours, uint8_t warning = 0, uint64_t mediaErrors = 0) {
    return test::nvmeHealthPage({{0, 1, {warning, 0}},
                                 {1, 2, {311, 0}},
                                 {3, 1, {100, 0}},
                                 {4, 1, {10, 0}},
                                 {48, 16, kPast64},
                                 {128, 16, {powerOnHours, 0}},
                                 {160, 16, {mediaErrors, 0}},
                                 {204, 2, {300, 0}}});
}

// Disk 0 is NVMe and disk 1 is ATA. Disks 2 and 3 are ATA drives behind USB bridges whose forms
// are ata16 and none. write() must come first, because appendKey edits the machine.ini that the
// builder writes, and addBridged appends sections after it.
class NvmeCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        test::MachineBuilder machine(dir_.path());
        test::addNvmeDisk(machine, 0, pageWith(4321));
        addSmartDisk(machine, 1, {test::sampleRecording()});
        machine.write();
        appendKey(1, "usb_bridge = ata12");
        addBridged(2, "ata16");
        addBridged(3, "none");
    }
    // One more key for disk n's section, which the builder wrote last but for those after it.
    void appendKey(int n, const std::string& line) {
        // The whole file is read, the key goes in right after the "[disk.n]" header so it lands
        // inside that section, and the file is rewritten from the start. The header must already
        // be present.
        std::ifstream in(dir_ / "machine.ini");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string header = "[disk." + std::to_string(n) + "]\n";
        text.insert(text.find(header) + header.size(), line + "\n");
        std::ofstream(dir_ / "machine.ini", std::ios::trunc) << text;
    }
    void addBridged(int n, const std::string& form) {
        // Each bridged disk needs a recording and an image. The image is created empty and then
        // sized to 2048 sectors of 512 bytes, which is 1048576 bytes.
        test::writeRecording(dir_ / ("rec" + std::to_string(n)), test::sampleRecording());
        std::ofstream(dir_ / ("disk" + std::to_string(n) + ".img")).close();
        std::filesystem::resize_file(dir_ / ("disk" + std::to_string(n) + ".img"), 2048 * 512);
        // The leading blank line keeps the new section apart from whatever the file ended with.
        std::ofstream(dir_ / "machine.ini", std::ios::app)
            << "\n[disk." << n << "]\nimage = disk" << n << ".img\nsmart = rec" << n
            << "\nusb_bridge = " << form << "\n";
    }
    test::CliRun run(std::vector<std::string> args) {
        // Every call runs "--machine <dir> smart" followed by the given arguments.
        args.insert(args.begin(), {"--machine", dir_.path().string(), "smart"});
        return test::cli(args);
    }
    test::TempDir dir_;
};

// Temperatures are stored in kelvin and shown in °C: 311 gives 38 and 300 gives 27. Sensor 1 is
// zero and is left out of the text.
TEST_F(NvmeCommand, TextShowsTheIdentityTheFieldsAndTheVerdict) {
    const test::CliRun r = run({"0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string line :
         {"Disk 0 (NVMe)\n", "  Model:        Samsung SSD 980 PRO 1TB\n",
          "  Ser.No.:      S5GXNX0T123456\n", "  Firmware:     5B2QGXA7\n",
          "  Composite Temperature                           38 \u00B0C\n",
          "  Data Units Written                              55340232221128654855\n",
          "  Power On Hours                                  4321\n",
          "  Temperature Sensor 3                            27 \u00B0C\n",
          "\nok: Critical Warning: none; available spare 100% (threshold 10%).\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
    }
    EXPECT_EQ(r.out.find("Temperature Sensor 1"), std::string::npos);
}

// Counters that can pass 64 bits, such as data units written and power-on hours, are quoted
// decimal strings. The warning and the kelvin temperatures are plain numbers, and sensor 3 is the
// last field, followed by a newline.
TEST_F(NvmeCommand, JsonGivesEveryFieldWithTheWideCountersAsExactStrings) {
    const test::CliRun r = run({"0", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string part :
         {"\"transport\": \"nvme\"",
          "\"identity\": {\"model\": \"Samsung SSD 980 PRO 1TB\", \"serial\": \"S5GXNX0T123456\", "
          "\"firmware\": \"5B2QGXA7\"}",
          "\"critical_warning\": 0,", "\"temperature_kelvin\": 311,",
          "\"data_units_written\": \"55340232221128654855\",", "\"power_on_hours\": \"4321\",",
          "\"temperature_sensor_3_kelvin\": 300\n",
          "{\"key\": \"available_spare\", \"name\": \"Available Spare\", \"text\": \"100%\"}",
          "\"notification\": \"ok\""}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin\n" << r.out;
    }
}

TEST_F(NvmeCommand, AFailingDriveSaysWhyInNvmeTerms) {
    // The page is replaced before the query, with warning byte 0x08 and one power-on hour. The
    // verdict must then name read-only media instead of "ok".
    std::ofstream(dir_ / "nvme/disk0.log", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pageWith(1, 0x08).data()), 512);
    const test::CliRun r = run({"0"});
    EXPECT_NE(r.out.find("\ncritical: Critical Warning: the media are in read-only mode.\n"),
              std::string::npos)
        << r.out;
}

// Two queries with 4321 and then 4400 hours each append one line to the NVMe log in the smart
// folder. Reading the log back gives one series per field and one point per query.
TEST_F(NvmeCommand, EachQueryGoesToTheDrivesNvmeLogAndReadsBackAsSeries) {
    ASSERT_EQ(run({"0"}).status, 0);
    std::ofstream(dir_ / "nvme/disk0.log", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pageWith(4400).data()), 512);
    ASSERT_EQ(run({"0"}).status, 0);

    VirtualLoad loaded = loadVirtualMachine(dir_.path().string());
    ASSERT_TRUE(loaded.platform) << loaded.error;
    // The identity must match the fixture disk's serial, model and firmware, or nvmeLogFileName
    // names a different file.
    const DriveIdentity id{test::kNvmeSerial, test::kNvmeModel, test::kNvmeFirmware, 0, 0, 0};
    EXPECT_TRUE(std::filesystem::exists(dir_ / "smart" / nvmeLogFileName(id)));
    const auto series = readNvmeHistory(*loaded.platform, loaded.platform->smartLogFolder(), id);
    ASSERT_TRUE(series);
    const auto hours = std::find_if(series->begin(), series->end(),
                                    [](const NvmeSeries& s) { return s.key == "power_on_hours"; });
    ASSERT_NE(hours, series->end());
    EXPECT_EQ(hours->name, "Power On Hours");
    ASSERT_EQ(hours->points.size(), 2u);
    EXPECT_EQ(hours->points[0].value, (Uint128{4321, 0}));
    EXPECT_EQ(hours->points[1].value, (Uint128{4400, 0}));
    const auto written = std::find_if(series->begin(), series->end(), [](const NvmeSeries& s) {
        return s.key == "data_units_written";
    });
    // The second point equals kPast64, so the full 128-bit counter survives being written to the
    // log and read back.
    EXPECT_EQ(written->points[1].value, kPast64);
}

// smart N --history of an NVMe drive: its own log's series, the temperature in °C, and the media
// errors that rose as a rise line, in text and JSON.
TEST_F(NvmeCommand, HistoryGivesTheNvmeSeriesAndTheirRises) {
    // Media errors go from 0 to 7 between the two queries, which is what makes the rise line
    // appear. The temperature is shown in °C, 38 from 311 K.
    ASSERT_EQ(run({"0"}).status, 0);
    std::ofstream(dir_ / "nvme/disk0.log", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pageWith(4400, 0, 7).data()), 512);
    ASSERT_EQ(run({"0"}).status, 0);

    const test::CliRun text = run({"0", "--history"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(": 2 queries\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Media and data integrity errors 7"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Temperature (°C) 38"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Media and data integrity errors rose from 0 to 7 since "),
              std::string::npos)
        << text.out;

    const test::CliRun json = run({"0", "--history", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    for (const char* part :
         {"\"queries\": 2", "\"key\": \"media_errors\"", "\"key\": \"power_on_hours\"",
          "Media and data integrity errors rose from 0 to 7 since "}) {
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
    }
}

TEST_F(NvmeCommand, APageOfTheWrongSizeStopsTheMachineAtLoad) {
    // Five bytes instead of 512: loading the machine fails, so the command exits nonzero and names
    // the expected size.
    std::ofstream(dir_ / "nvme/disk0.log", std::ios::binary | std::ios::trunc) << "short";
    const test::CliRun r = run({"0"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("is no SMART / Health Information log page (512 bytes)"),
              std::string::npos)
        << r.err;
}

TEST_F(NvmeCommand, BridgesThatPassAFormGiveTheDrivesDataAndOneThatPassesNoneSaysSo) {
    // Disk 1 uses the ata12 form, inserted by appendKey, and disk 2 uses ata16. Both still reach
    // the drive's identity and attribute table.
    for (const char* disk : {"1", "2"}) {
        const test::CliRun r = run({disk});
        EXPECT_EQ(r.status, 0) << disk << ": " << r.err;
        EXPECT_NE(r.out.find("Manufacturer: ST3500418AS"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("READ_ERROR_RATE"), std::string::npos) << r.out;
    }
    const test::CliRun none = run({"3"});
    // A bridge that passes nothing fails the command. Its message goes to stderr, appears in the
    // text output, and appears as the JSON "message".
    EXPECT_NE(none.status, 0);
    EXPECT_EQ(none.err, "The USB bridge of this drive passes no S.M.A.R.T. commands.\n");
    EXPECT_NE(none.out.find("The USB bridge of this drive passes no S.M.A.R.T. commands."),
              std::string::npos);
    const test::CliRun json = run({"3", "--json"});
    EXPECT_NE(json.out.find(
                  "\"message\": \"The USB bridge of this drive passes no S.M.A.R.T. commands.\""),
              std::string::npos)
        << json.out;
}

}  // namespace
}  // namespace sectorama
