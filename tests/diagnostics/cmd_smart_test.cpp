// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-cli smart N [--history] [--json] on a virtual machine.
#include <gtest/gtest.h>

#include <regex>

#include "device/size_text.h"
#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/smart_fixtures.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// The serial literal is split so that "\0" and "1" stay a NUL and a digit, since "\01" would be
// read as one octal escape, and the length 4 keeps the NUL. The empty {0,...} slot is skipped in
// the output. Id 194's raw is (20 << 16) | 38 = 1310758 while the temperature shown is 38. Id 201
// has no threshold entry, so its threshold is null in JSON and blank in text.
test::Recording smallDrive(uint8_t reallocValue, uint64_t reallocRaw, uint64_t pendingRaw) {
    test::IdentifyFields id;
    id.model = "MODEL X";
    id.serial = std::string(
        "SN\0"
        "1",
        4);
    id.firmware = "FW1";
    id.cylinders = 1000;
    id.heads = 16;
    id.sectorsPerTrack = 63;
    return {test::identifySector(id),
            test::attributeSector({{5, 0x0033, reallocValue, 100, reallocRaw},
                                   {0, 0, 0, 0, 0},
                                   {194, 0x0022, 38, 45, (uint64_t{20} << 16) | 38},
                                   {197, 0x0012, 100, 100, pendingRaw},
                                   {201, 0x0002, 50, 50, 0}}),
            test::thresholdSector({{5, 36}, {194, 0}, {197, 0}}), std::nullopt};
}

class SmartCommand : public ::testing::Test {
  protected:
    // Disk 0 has 16065 * 3 = 48195 sectors and a recording. Disk 1 has no S.M.A.R.T. data, and
    // disk 2 cannot be opened, which gives the exit statuses checked below.
    void SetUp() override {
        test::writeRecording(dir_ / "rec/disk0.blob", smallDrive(100, 300, 0));
        test::MachineBuilder machine(dir_.path());
        machine.addDisk(0, 16065 * 3, {}, {{"smart", "rec/disk0.blob"}});
        machine.addDisk(1, 2048);
        machine.addDisk(2, 2048, {}, {{"open", "denied"}});
        machine.write();
    }
    test::CliRun run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir_.path().string(), "smart"});
        return test::cli(args);
    }
    test::TempDir dir_;
};

TEST_F(SmartCommand, JsonHoldsTheIdentityAsDecodedAndTheEvaluatedAttributes) {
    const test::CliRun r = run({"0", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string pad = std::string(33, ' ');
    EXPECT_EQ(
        r.out,
        "{\n  \"identity\": {\"model\": \"MODEL X" + pad +
            "\", \"serial\": \"SN\\u00001                \", \"firmware\": \"FW1     \", "
            "\"cylinders\": 1000, \"heads\": 16, \"sectorsPerTrack\": 63},\n"
            "  \"attributes\": [\n"
            "    {\"id\": 5, \"name\": \"REALLOC_SECTOR_COUNT\", \"value\": 100, \"worst\": 100, "
            "\"threshold\": 36, \"raw\": 300, \"status\": \"Changed!\", \"warranty\": true},\n"
            "    {\"id\": 194, \"name\": \"TEMPERATURE\", \"value\": 38, \"worst\": 45, "
            "\"threshold\": 0, "
            "\"raw\": 1310758, \"status\": \"Changed!\", \"warranty\": false},\n"
            "    {\"id\": 197, \"name\": \"CURRENT_PENDING_SECTOR_COUNT\", \"value\": 100, "
            "\"worst\": 100, "
            "\"threshold\": 0, \"raw\": 0, \"status\": \"Changed!\", \"warranty\": false},\n"
            "    {\"id\": 201, \"name\": \"Unknown Attribute\", \"value\": 50, \"worst\": 50, "
            "\"threshold\": null, \"raw\": 0, \"status\": \"Changed!\", \"warranty\": false}\n"
            "  ],\n"
            "  \"notification\": \"warning\",\n"
            "  \"message\": \"Info: One or more attribute changes detected ...\",\n"
            "  \"temperature\": 38,\n  \"reallocated\": 300,\n  \"pending\": 0,\n"
            "  \"totalSectors\": 48195,\n  \"sizeText\": \"" +
            sizeText(48195 * 512) + "\"\n}\n");

    const test::CliRun again = run({"0", "--json"});
    EXPECT_NE(
        again.out.find("\"notification\": \"ok\",\n  \"message\": \"No news is good news ...\""),
        std::string::npos)
        << again.out;
}

TEST_F(SmartCommand, ACriticalAttributeIsReportedAndStillExitsZero) {
    // Value 30 is below id 5's threshold of 36, so it is reported as "Critical!" with an error on
    // stderr. The exit status stays 0 because the query itself ran.
    test::writeRecording(dir_ / "rec/disk0.blob", smallDrive(30, 2000, 7));
    const test::CliRun r = run({"0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "error: REALLOC_SECTOR_COUNT attribute is below threshold!\nImmediate action is "
              "required!\n");
    for (const char* line :
         {"  Manufacturer: MODEL X", "  Ser.No.:      SN\\x001", "  Geometry:     1000 / 16 / 63",
          "  Temperature:  38 \u00B0C", "  Reallocated sectors: 2000", "  Pending sectors:     7",
          "   ID  Attribute                      Value  Worst  Threshold  Status     Warranty\n",
          "    5  REALLOC_SECTOR_COUNT              30    100         36  Critical!  yes\n",
          "  201  Unknown Attribute                 50     50             Changed!\n",
          "warning: Info: One or more attribute changes detected ..."}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST_F(SmartCommand, ExitStatusTellsWhetherTheQueryRan) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"1"}, 4, "Disk 1 gives no S.M.A.R.T. data.\n"},
        {{"2"}, 1, "Disk 2 cannot be opened: Permission denied\n"},
        {{"7", "--json"}, 1, "Disk 7 cannot be opened: No such file or directory\n"},
        {{}, 2, "usage: sectorama-cli smart N [--history] [--json]   (N a disk number like 0)\n"},
        {{"01"}, 2, "sectorama-cli smart: unexpected \"01\"\n"},
        {{"0", "1"}, 2, "sectorama-cli smart: unexpected \"1\"\n"},
    };
    for (const auto& c : cases) {
        const test::CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
    const test::CliRun none = run({"1", "--json"});
    // Without data the JSON keeps its fixed shape, with a null identity, an empty attribute list
    // and the notification "none".
    EXPECT_NE(
        none.out.find("\"identity\": null,\n  \"attributes\": [],\n  \"notification\": \"none\",\n"
                      "  \"message\": \"no S.M.A.R.T. data\",\n  \"temperature\": null"),
        std::string::npos)
        << none.out;
}

// A refused table leaves nothing to judge the drive by: never "ok", and exit status 4.
TEST_F(SmartCommand, ATableWithAWrongChecksumIsNamedAndNotUsed) {
    // A wrong checksum in the data table discards every attribute and the temperature. A wrong
    // checksum in the threshold table keeps the attributes but turns each threshold into null.
    // Both cases are "unvalidated" with status 4.
    test::Recording r = smallDrive(100, 0, 0);
    r.data = test::withBadChecksum(*r.data);
    test::writeRecording(dir_ / "rec/disk0.blob", r);
    const test::CliRun bad = run({"0", "--json"});
    EXPECT_EQ(bad.status, 4);
    EXPECT_EQ(bad.err, "The attribute table of disk 0 has a wrong checksum; it was not used.\n");
    EXPECT_NE(bad.out.find("\"attributes\": [],\n  \"notification\": \"unvalidated\",\n"
                           "  \"message\": \"The drive's S.M.A.R.T. data could not be validated "
                           "(checksum)\",\n  \"temperature\": null"),
              std::string::npos)
        << bad.out;
    const test::CliRun shown = run({"0"});
    EXPECT_EQ(shown.status, 4);
    EXPECT_TRUE(shown.out.ends_with(
        "\n\nunvalidated: The drive's S.M.A.R.T. data could not be validated (checksum)\n"))
        << shown.out;
    EXPECT_EQ(shown.out.find("No news is good news"), std::string::npos) << shown.out;

    r = smallDrive(100, 0, 0);
    r.thresholds = test::withBadChecksum(*r.thresholds);
    test::writeRecording(dir_ / "rec/disk0.blob", r);
    const test::CliRun noThresholds = run({"0", "--json"});
    EXPECT_EQ(noThresholds.status, 4);
    EXPECT_EQ(noThresholds.err,
              "The threshold table of disk 0 has a wrong checksum; it was not used.\n");
    EXPECT_NE(noThresholds.out.find("\"threshold\": null, \"raw\": 0, \"status\": \"Changed!\""),
              std::string::npos);
    EXPECT_NE(noThresholds.out.find("\"notification\": \"unvalidated\""), std::string::npos)
        << noThresholds.out;
}

TEST_F(SmartCommand, HistoryShowsWhatChangedAndTheCountsOverTime) {
    // Before any query has been logged, --history still exits 0.
    EXPECT_EQ(run({"0", "--history"}).status, 0);  // no log yet
    // Three queries log reallocated raws 0, 8 and 300 with pending raws 0, 2 and 0. The value
    // drops to 98 only once the raw passes 100.
    for (const auto& [realloc, pending] : {std::pair<uint64_t, uint64_t>{0, 0}, {8, 2}, {300, 0}}) {
        test::writeRecording(dir_ / "rec/disk0.blob",
                             smallDrive(realloc > 100 ? 98 : 100, realloc, pending));
        ASSERT_EQ(run({"0"}).status, 0);
    }
    const test::CliRun r = run({"0", "--history"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";
    // The serial's inner NUL becomes '_' in the file name, as in "MODEL_X-SN_1".
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("Attribute log .*/smart/MODEL_X-SN_1\\.ata\\.csv: 3 queries\n")))
        << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("    5  REALLOC_SECTOR_COUNT: value 100 -> 98, raw 0 -> 300  \\(" + time +
                          " -> " + time + "\\)\n")))
        << r.out;
    // Id 197 is listed although it starts and ends at 0, because its raw moved to 2 in between.
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("  197  CURRENT_PENDING_SECTOR_COUNT: value 100 -> 100, raw 0 -> 0")))
        << r.out;
    EXPECT_EQ(r.out.find("TEMPERATURE"), std::string::npos);  // never changed
    // The counts over time, then the count that rose at the last query.
    const std::string date = R"(\d{4}-\d\d-\d\d)";
    // The rise compares the last query with the one before it, 8 to 300. Pending's earlier rise
    // from 0 to 2 is not told.
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("  " + time + "  reallocated 8  pending 2\n  " + time +
                          "  reallocated 300  pending 0\n\nReallocated sectors rose from 8 to 300 "
                          "since " +
                          date + "\n$")))
        << r.out;

    const test::CliRun json = run({"0", "--history", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"queries\": 3,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"reallocated\": 300, \"pending\": 0}"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"drive\": {\"model\": \"MODEL X" + std::string(33, ' ') +
                            "\", \"serial\": \"SN\\u00001                \"}"),
              std::string::npos)
        << json.out;
    // Every attribute with a point per query, and the rise as the text shows it.
    const std::string point = "\\{\"time\": \"" + time + "\", \"value\": ";
    // Each point holds one query's value and raw, in query order: 100/0, 100/8 and 98/300.
    EXPECT_TRUE(std::regex_search(
        json.out,
        std::regex("\n    \\{\"key\": \"5\", \"id\": 5, \"name\": \"REALLOC_SECTOR_COUNT\", "
                   "\"points\": \\[" +
                   point + "100, \"raw\": 0\\}, " + point + "100, \"raw\": 8\\}, " + point +
                   "98, \"raw\": 300\\}\\]\\},\n")))
        << json.out;
    // Attributes that never changed, such as 194 and 201, still get a series in JSON, unlike in
    // the text.
    for (const char* id : {"194", "197", "201"})
        EXPECT_NE(json.out.find("{\"key\": \"" + std::string(id) + "\", \"id\": " + id + ", "),
                  std::string::npos)
            << id;
    EXPECT_TRUE(std::regex_search(
        json.out, std::regex("\n  \"rises\": \\[\"Reallocated sectors rose from 8 to 300 since " +
                             date + "\"\\]\n\\}\n$")))
        << json.out;

    // A query that changed nothing leaves no rise to tell.
    ASSERT_EQ(run({"0"}).status, 0);
    // After a fourth query with the same data, the last two queries agree, so there is no rise in
    // either JSON or text.
    EXPECT_NE(run({"0", "--history", "--json"}).out.find("\"rises\": []"), std::string::npos);
    EXPECT_EQ(run({"0", "--history"}).out.find("rose"), std::string::npos);
    // A disk without S.M.A.R.T. data fails --history with status 4, as it fails a plain query.
    EXPECT_EQ(run({"1", "--history"}).status, 4);
}

}  // namespace
}  // namespace sectorama
