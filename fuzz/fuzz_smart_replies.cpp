// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recording in the tagged layout, and as the drive's sectors themselves: the
// decoders, the evaluation and the attribute log line must take whatever a drive or a file holds.
// The same bytes also go through the log line parsers, the pass-through sense and CDB parsers,
// and, as an NVMe drive's health log page and Identify Controller data, the NVMe decoders, the
// verdict and the NVMe log line.
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "diagnostics/attribute_evaluation.h"
#include "diagnostics/attribute_log.h"
#include "diagnostics/nvme_evaluation.h"
#include "diagnostics/nvme_log.h"
#include "diagnostics/smart_history.h"
#include "diagnostics/smart_texts.h"
#include "platform/linux/ata_pass_through.h"
#include "platform/virtual/recorded_smart.h"

using namespace sectorama;

namespace {

class MemoryHistory final : public AttributeHistory {
  public:
    std::string lastValue(uint8_t id) override { return values_[id]; }
    void remember(uint8_t id, std::string_view value) override { values_[id] = std::string(value); }

  private:
    std::map<uint8_t, std::string> values_;
};

class SilentMessages final : public Messages {
  public:
    MsgAnswer show(const std::string&, MsgIcon, const std::string&, MsgButtons) override {
        return MsgAnswer::Ok;
    }
};

void check(bool condition) {
    if (!condition) std::abort();
}

void judge(std::span<const uint8_t> identify, std::span<const uint8_t> data,
           std::span<const uint8_t> thresholds) {
    const DriveIdentity id = decodeIdentity(identify);
    check(swapPairs(swapPairs(id.model)).size() == id.model.size());
    identifyChecksumOk(identify);
    smartChecksumOk(data);
    const AttributeTable attributes = decodeAttributes(data);
    MemoryHistory history;
    SilentMessages messages;
    const AttributeEvaluation e =
        evaluateAttributes(attributes, decodeThresholds(thresholds), history, messages);
    for (const AttributeRow& row : e.rows) {
        check(row.entry.raw < (uint64_t{1} << 48));
        attributeColumns(row);
    }
    // What the log writes, it reads back whole.
    const std::string line =
        attributeLogLine(std::chrono::sys_seconds{std::chrono::hours{24 * 365 * 30}}, attributes);
    const std::optional<LoggedQuery> back =
        parseAttributeLogLine(std::string_view(line).substr(0, line.size() - 1));
    check(back.has_value() && back->attributes.size() == e.rows.size());
    check(attributeLogFileName(id).find('/') == std::string::npos);
}

// A page of any size is refused unless it is 512 bytes; what is decoded is shown, and what the
// NVMe log writes of it, it reads back whole and exact.
void judgeNvme(std::span<const uint8_t> bytes) {
    const NvmeHealthDecode decoded = decodeNvmeHealth(bytes);
    check(decoded.health.has_value() == (bytes.size() == 512));
    check(decoded.health.has_value() || !decoded.error.empty());
    if (const std::optional<NvmeIdentity> id = decodeNvmeIdentify(bytes)) {
        check(id->model.size() <= 40 && id->serialNumber.size() <= 20 && id->firmware.size() <= 8);
    }
    if (!decoded.health) return;
    const NvmeVerdict verdict = judgeNvmeHealth(*decoded.health);
    check((verdict.notification == Notification::Ok) ==
          (verdict.message.find("Critical Warning: none") == 0));
    const std::vector<NvmeField> fields = nvmeFields(*decoded.health);
    const std::string line =
        nvmeLogLine(std::chrono::sys_seconds{std::chrono::hours{24 * 365 * 30}}, fields);
    const std::optional<LoggedNvmeQuery> back =
        parseNvmeLogLine(std::string_view(line).substr(0, line.size() - 1));
    check(back.has_value() && back->values.size() == fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        check(back->values[i].key == fields[i].key && back->values[i].value == fields[i].number);
        check(!nvmeFieldName(fields[i].key).empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> input(bytes, size);
    const RecordedRepliesResult recording = parseRecordedReplies(input);
    if (recording.replies) {
        const SmartSector none{};
        const RecordedReplies& r = *recording.replies;
        judge(r.identify.value_or(none), r.data.value_or(none), r.thresholds.value_or(none));
    }
    const auto part = [&](std::size_t k) {
        return input.subspan(std::min(size, k * 512),
                             std::min<std::size_t>(512, size - std::min(size, k * 512)));
    };
    judge(part(0), part(1), part(2));
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (const std::optional<LoggedQuery> query = parseAttributeLogLine(text)) {
        // A log of that line twice, and of a later copy: series, rises, the plotted ones.
        LoggedQuery later = *query;
        later.when = "2099-12-31 23:59:59";
        const SmartHistory history = buildSmartHistory({*query, *query, later});
        riseLines(history);
        predictingSeries(history);
    }
    parseLogTime(text.substr(0, 19));
    parseSense(input);
    judgeNvme(input);
    judgeNvme(part(0));
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    parseNvmeLogLine(text);
    if (const std::optional<Uint128> number = parseDecimal128(text))
        check(parseDecimal128(decimalText(*number)) == number);
    if (const std::optional<AtaCommand> command = ataCommandOfCdb(input)) {
        const std::vector<uint8_t> cdb =
            passThroughCdb(size == 16 ? PassThroughForm::Ata16 : PassThroughForm::Ata12, *command);
        check(ataCommandOfCdb(cdb) == command);
    }
    return 0;
}
