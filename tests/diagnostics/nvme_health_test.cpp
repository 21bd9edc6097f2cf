// SPDX-License-Identifier: GPL-3.0-or-later
// NVMe health decoding from pages composed at the layout's offsets: every field, the 128-bit
// counters past 64 bits, each critical warning bit's verdict, pages of the wrong size, Identify
// Controller; and the admin commands a query sends.
#include <gtest/gtest.h>

#include <functional>

#include "diagnostics/nvme_evaluation.h"
#include "diagnostics/nvme_query.h"
#include "diagnostics/nvme_records.h"
#include "support/nvme_fixtures.h"

namespace sectorama {
namespace {

using test::nvmeHealthPage;
using test::PageField;

// Low half first: 5 low and 1 high is 2^64 + 5, that is 18446744073709551621, a value whose high
// half a 64-bit read would lose.
constexpr Uint128 kTwoTo64Plus5{5, 1};
// All 128 bits set, 2^128 - 1, the largest counter the page can hold.
constexpr Uint128 kMax128{~uint64_t{0}, ~uint64_t{0}};

// Composes one health page with every field set at its own offset and width, decodes it once, and
// checks that each getter returns the value put there.
TEST(NvmeHealth, EveryFieldComesFromItsOffset) {
    // Each field gets a value of its own, so a field read from its neighbour's place shows.
    struct Case {
        std::size_t offset;
        std::size_t width;
        uint64_t value;
        // Reads the decoded field back widened to 64 bits, so byte, word, dword and 128-bit fields
        // compare alike.
        std::function<uint64_t(const NvmeHealth&)> get;
    };
    // Turns a pointer to a 128-bit member into a getter of its low half; every value below fits in
    // 64 bits, so the high half is left to the next test.
    const auto wide = [](Uint128 NvmeHealth::*member) {
        return [member](const NvmeHealth& h) { return (h.*member).low; };
    };
    // The 128-bit counters run back to back from 32 to 191 in steps of 16. The temperature sensors
    // sit two bytes apart from 200, so offset 212 is sensor index (212 - 200) / 2 = 6.
    const std::vector<Case> cases = {
        {0, 1, 0x24, [](const NvmeHealth& h) { return h.criticalWarning; }},
        {1, 2, 0x0137, [](const NvmeHealth& h) { return h.temperatureKelvin; }},
        {3, 1, 91, [](const NvmeHealth& h) { return h.availableSpare; }},
        {4, 1, 12, [](const NvmeHealth& h) { return h.availableSpareThreshold; }},
        {5, 1, 143, [](const NvmeHealth& h) { return h.percentageUsed; }},
        {32, 16, 1001, wide(&NvmeHealth::dataUnitsRead)},
        {48, 16, 1002, wide(&NvmeHealth::dataUnitsWritten)},
        {64, 16, 1003, wide(&NvmeHealth::hostReadCommands)},
        {80, 16, 1004, wide(&NvmeHealth::hostWriteCommands)},
        {96, 16, 1005, wide(&NvmeHealth::controllerBusyMinutes)},
        {112, 16, 1006, wide(&NvmeHealth::powerCycles)},
        {128, 16, 1007, wide(&NvmeHealth::powerOnHours)},
        {144, 16, 1008, wide(&NvmeHealth::unsafeShutdowns)},
        {160, 16, 1009, wide(&NvmeHealth::mediaErrors)},
        {176, 16, 1010, wide(&NvmeHealth::errorLogEntries)},
        {192, 4, 0x01020304, [](const NvmeHealth& h) { return h.warningTemperatureMinutes; }},
        {196, 4, 0x05060708, [](const NvmeHealth& h) { return h.criticalTemperatureMinutes; }},
        {200, 2, 301, [](const NvmeHealth& h) { return h.sensorKelvin[0]; }},
        {202, 2, 302, [](const NvmeHealth& h) { return h.sensorKelvin[1]; }},
        {212, 2, 307, [](const NvmeHealth& h) { return h.sensorKelvin[6]; }},
        {214, 2, 308, [](const NvmeHealth& h) { return h.sensorKelvin[7]; }},
    };
    std::vector<PageField> fields;
    // Each value is given as a 128-bit number with a zero high half.
    for (const Case& c : cases) fields.push_back({c.offset, c.width, {c.value, 0}});
    const NvmeHealthDecode decoded = decodeNvmeHealth(nvmeHealthPage(fields));
    // ASSERT rather than EXPECT, since the loop below dereferences the decoded health; the error
    // text is printed if decoding failed.
    ASSERT_TRUE(decoded.health) << decoded.error;
    // The offset in the failure message names the field that was read from the wrong place.
    for (const Case& c : cases) EXPECT_EQ(c.get(*decoded.health), c.value) << "offset " << c.offset;
}

// Three counters with high bits set: 2^64 + 5, 2^128 - 1, and 2^127 (only the top bit). Each must
// survive decoding and decimal formatting exactly.
TEST(NvmeHealth, CountersPast64BitsAreExact) {
    const std::vector<PageField> fields = {
        {32, 16, kTwoTo64Plus5}, {48, 16, kMax128}, {128, 16, {0, 0x8000000000000000}}};
    const NvmeHealth h = *decodeNvmeHealth(nvmeHealthPage(fields)).health;
    EXPECT_EQ(h.dataUnitsRead, kTwoTo64Plus5);
    // 1 * 2^64 + 5 is 18446744073709551616 + 5, printed in full.
    EXPECT_EQ(decimalText(h.dataUnitsRead), "18446744073709551621");
    EXPECT_EQ(decimalText(h.dataUnitsWritten), "340282366920938463463374607431768211455");
    EXPECT_EQ(decimalText(h.powerOnHours), "170141183460469231731687303715884105728");
    // Shown fields follow page order: the five single-byte and word fields fill 0 to 4, so the
    // data units read counter is at index 5.
    const std::vector<NvmeField> shown = nvmeFields(h);
    EXPECT_EQ(shown[5].key, "data_units_read");
    EXPECT_EQ(shown[5].text, "18446744073709551621");
    EXPECT_TRUE(shown[5].wide);
}

// Round-trips values at the digit and word edges: 0, then 9 and 10 (one digit to two), then 2^64 -
// 1 and 2^64 + 5 (either side of the high half), then 2^128 - 1.
TEST(NvmeHealth, DecimalTextAndItsParserAgreeAtTheEdges) {
    for (const Uint128 v : {Uint128{}, Uint128{9, 0}, Uint128{10, 0}, Uint128{~uint64_t{0}, 0},
                            kTwoTo64Plus5, kMax128}) {
        EXPECT_EQ(parseDecimal128(decimalText(v)), v) << decimalText(v);
    }
    EXPECT_EQ(decimalText({}), "0");
    // One past the largest value is refused rather than wrapped.
    EXPECT_FALSE(parseDecimal128("340282366920938463463374607431768211456"));  // 2^128
    // Only bare decimal digits parse: an empty string, a sign, a trailing letter, and a leading or
    // trailing space each give no value.
    for (const char* bad : {"", "-1", "12a", " 1", "1 "}) EXPECT_FALSE(parseDecimal128(bad)) << bad;
}

// Zero bytes, one byte either side of 512, and 4096 bytes are all refused. The error names the
// size received against the 512 expected.
TEST(NvmeHealth, APageOfTheWrongSizeIsRefused) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{511}, std::size_t{513}, std::size_t{4096}}) {
        // The buffer is all zeros of each size; only its length is under test.
        const NvmeHealthDecode decoded = decodeNvmeHealth(std::vector<uint8_t>(size));
        EXPECT_FALSE(decoded.health) << size;
        EXPECT_NE(decoded.error.find(std::to_string(size) + " bytes, not 512"), std::string::npos)
            << decoded.error;
    }
}

// There is one case per defined critical warning bit, one for the reserved bit 0x80, and two
// mixes. 0x22 joins two Warning bits and stays Warning. 0x0A joins a Warning bit (0x02) with a
// Critical one (0x08) and becomes Critical, with the reasons joined by "; " in bit order.
TEST(NvmeHealth, EachCriticalWarningBitGivesItsVerdict) {
    const struct {
        uint8_t bits;
        Notification notification;
        const char* reason;
    } cases[] = {
        {0x01, Notification::Critical, "the drive reports its available spare below its threshold"},
        {0x02, Notification::Warning, "a temperature is above or below its threshold"},
        {0x04, Notification::Critical, "the NVM subsystem's reliability is degraded"},
        {0x08, Notification::Critical, "the media are in read-only mode"},
        {0x10, Notification::Critical, "the volatile memory backup device has failed"},
        {0x20, Notification::Warning, "the Persistent Memory Region is read-only"},
        {0x80, Notification::Warning, "reserved warning bits 0x80 are set"},
        {0x22, Notification::Warning,
         "temperature is above or below its threshold; the "
         "Persistent Memory Region is read-only"},
        {0x0A, Notification::Critical,
         "a temperature is above or below its threshold; the media "
         "are in read-only mode"},
    };
    for (const auto& c : cases) {
        // Spare 50% against a threshold of 10% keeps the spare rule out, so only the warning bits
        // decide.
        const NvmeHealth h =
            *decodeNvmeHealth(
                 nvmeHealthPage({{0, 1, {c.bits, 0}}, {3, 1, {50, 0}}, {4, 1, {10, 0}}}))
                 .health;
        const NvmeVerdict v = judgeNvmeHealth(h);
        EXPECT_EQ(v.notification, c.notification) << int(c.bits);
        // rfind from position 0 can only match at the start, so this checks the message begins
        // with the prefix.
        EXPECT_EQ(v.message.rfind("Critical Warning: ", 0), 0u) << v.message;
        // A substring search, since the reason may sit inside a longer message.
        EXPECT_NE(v.message.find(c.reason), std::string::npos) << v.message;
    }
}

// With no warning bit set, the spare is compared with its threshold strictly: 9 against 10 is
// Critical, while 10 against 10 is Ok.
TEST(NvmeHealth, TheSpareAloneDecidesWhenNoBitIsSet) {
    const auto verdict = [](uint8_t spare, uint8_t threshold) {
        return judgeNvmeHealth(
            *decodeNvmeHealth(nvmeHealthPage({{3, 1, {spare, 0}}, {4, 1, {threshold, 0}}})).health);
    };
    const NvmeVerdict low = verdict(9, 10);
    EXPECT_EQ(low.notification, Notification::Critical);
    EXPECT_EQ(low.message,
              "Critical Warning: the available spare (9%) is below its threshold (10%).");
    const NvmeVerdict at = verdict(10, 10);
    EXPECT_EQ(at.notification, Notification::Ok);
    EXPECT_EQ(at.message, "Critical Warning: none; available spare 10% (threshold 10%).");
}

TEST(NvmeHealth, FieldsShowNvmeNamesAndUnits) {
    const NvmeHealth h = *decodeNvmeHealth(test::healthyNvmePage()).health;
    const std::vector<NvmeField> fields = nvmeFields(h);
    ASSERT_EQ(fields.size(), 17u);  // no sensor implemented
    EXPECT_EQ(fields[1].name, "Composite Temperature");
    // The kelvin value 311 kept in number is shown as 311 - 273 = 38 degrees Celsius.
    EXPECT_EQ(fields[1].text, "38 \u00B0C");
    EXPECT_EQ(fields[1].number, (Uint128{311, 0}));
    EXPECT_EQ(fields[2].text, "100%");
    EXPECT_EQ(fields[11].name, "Power On Hours");
    EXPECT_EQ(fields[11].text, "4321");
    // Every shown field's key maps back to its display name through nvmeFieldName.
    for (const NvmeField& f : fields) EXPECT_EQ(nvmeFieldName(f.key), f.name);
    // A sensor's name resolves from its key even when the page has no such sensor; an unknown key
    // gives an empty name.
    EXPECT_EQ(nvmeFieldName("temperature_sensor_8_kelvin"), "Temperature Sensor 8");
    EXPECT_EQ(nvmeFieldName("no_such_field"), "");
}

// Builds an Identify Controller buffer of kNvmeIdentifyBytes filled with 0xEE. Serial, model and
// firmware are written as space-padded text at bytes 4, 24 and 64 (20, 40 and 8 bytes long), so
// decoding passes only if it reads exactly those ranges.
std::vector<uint8_t> identifyBytes(std::string serial, std::string model, std::string firmware) {
    std::vector<uint8_t> bytes(kNvmeIdentifyBytes, 0xEE);
    const auto put = [&bytes](std::size_t at, std::size_t length, const std::string& text) {
        // Text longer than length is cut and shorter text is padded with spaces, so each field is
        // written to its full width.
        for (std::size_t i = 0; i < length; ++i)
            bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    };
    put(4, 20, serial);
    put(24, 40, model);
    put(64, 8, firmware);
    return bytes;
}

TEST(NvmeIdentify, TextsComeTrimmedFromTheirFields) {
    const std::optional<NvmeIdentity> id =
        decodeNvmeIdentify(identifyBytes("  S5GX 123", "Samsung SSD 980 PRO 1TB", "5B2QGXA7"));
    ASSERT_TRUE(id);
    // NvmeIdentity is built model first, then serial, then firmware.
    EXPECT_EQ(*id, (NvmeIdentity{"Samsung SSD 980 PRO 1TB", "S5GX 123", "5B2QGXA7"}));
    // A field filled to its end, and one padded with zeros.
    std::vector<uint8_t> full = identifyBytes(std::string(20, 'S'), std::string(40, 'M'), "FW");
    // Byte 66 is the third byte of the firmware field (64 + 2). A zero right after "FW" ends the
    // text ahead of the remaining space padding.
    full[66] = 0;
    const std::optional<NvmeIdentity> edge = decodeNvmeIdentify(full);
    EXPECT_EQ(edge->serialNumber, std::string(20, 'S'));
    EXPECT_EQ(edge->model, std::string(40, 'M'));
    EXPECT_EQ(edge->firmware, "FW");
    // A zeroed 512-byte buffer gives no identity.
    EXPECT_FALSE(decodeNvmeIdentify(std::vector<uint8_t>(512)));
}

// Answers as a controller would and keeps every command it was sent.
class ScriptedNvme final : public NvmeTransport {
  public:
    // Every command in the order sent; lengths holds, at the same index, the size of the buffer it
    // came with.
    std::vector<NvmeAdminCommand> sent;
    std::vector<std::size_t> lengths;
    bool healthOk = true;
    // Identify gets the fixed identity bytes, and any other command gets the healthy page unless
    // healthOk is false. Both copies fill data from its start.
    bool adminRead(const NvmeAdminCommand& command, std::span<uint8_t> data) override {
        sent.push_back(command);
        lengths.push_back(data.size());
        if (command.opcode == kNvmeAdminIdentify) {
            const auto bytes = identifyBytes("SER", "MODEL", "FW");
            std::copy(bytes.begin(), bytes.end(), data.begin());
            return true;
        }
        // Refusal applies only to non-Identify commands, so a refusing controller still identifies
        // itself.
        if (!healthOk) return false;
        const test::Page page = test::healthyNvmePage();
        std::copy(page.begin(), page.end(), data.begin());
        return true;
    }
};

// A full query sends Identify first, then the health log read, each with the buffer size it needs.
TEST(NvmeQuery, SendsIdentifyControllerThenTheHealthLogForAllNamespaces) {
    ScriptedNvme nvme;
    const NvmeQueryResult result = nvmeQueryOn(nvme, NvmeQueryScope::Full);
    ASSERT_EQ(nvme.sent.size(), 2u);
    // The Identify opcode 0x06 with 0 in the second field and 1 in the third, answered into a
    // 4096-byte buffer.
    EXPECT_EQ(nvme.sent[0], (NvmeAdminCommand{0x06, 0, 0x00000001, 0}));
    EXPECT_EQ(nvme.lengths[0], 4096u);
    // NUMDL 127 (128 dwords less one) in bits 31:16, log 02h in bits 7:0.
    EXPECT_EQ(nvme.sent[1], (NvmeAdminCommand{0x02, 0xFFFFFFFF, 0x007F0002, 0}));
    // 128 dwords of 4 bytes each make the 512-byte health page.
    EXPECT_EQ(nvme.lengths[1], 512u);
    EXPECT_EQ(result.identity->model, "MODEL");
    EXPECT_EQ(result.health->powerOnHours, (Uint128{4321, 0}));

    ScriptedNvme identityOnly;
    nvmeQueryOn(identityOnly, NvmeQueryScope::IdentityOnly);
    // The identity-only scope stops after Identify.
    EXPECT_EQ(identityOnly.sent.size(), 1u);

    ScriptedNvme refusing;
    refusing.healthOk = false;
    // When the health read fails, the result holds no health.
    EXPECT_FALSE(nvmeQueryOn(refusing, NvmeQueryScope::Full).health);
}

}  // namespace
}  // namespace sectorama
