// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_history.h"

#include "diagnostics/nvme_history.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "diagnostics/smart_texts.h"

namespace sectorama {

namespace {

// What foretells an NVMe drive's failure, by the keys of its log (nvme_history.h).
struct NvmePredictor {
    // Matched against HistorySeries::key in the NVMe log's history.
    std::string_view key;
    std::string_view label;
};
// predictingSeries appends these after the ATA counts and the temperature, in this order.
constexpr std::array<NvmePredictor, 5> kNvmePredictors{{
    {"media_errors", "Media and data integrity errors"},
    {"error_log_entries", "Error log entries"},
    {"available_spare", "Available spare (%)"},
    {"percentage_used", "Percentage used (%)"},
    {"temperature", "Temperature (°C)"},
}};

// An ATA attribute ID and the label its series takes in the plot.
struct Predictor {
    uint8_t id;
    std::string_view label;
};

// In the order the plot's legend lists them.
constexpr std::array<Predictor, 7> kFailureCounts{{
    {5, "Reallocated sectors"},
    {197, "Pending sectors"},
    {198, "Uncorrectable sectors"},
    {196, "Reallocation events"},
    {187, "Reported uncorrectable errors"},
    {188, "Command timeouts"},
    {199, "Interface CRC errors"},
}};
// Preferred for the temperature series; 190 is used only when no series for 194 exists.
constexpr uint8_t kTemperature = 194;
constexpr uint8_t kAirflowTemperature = 190;  // drives without 194 report it here

// Works on a copy, keeping only the low byte of each raw value as degrees: a raw value of
// 0x00220028 gives 0x28, that is 40.
HistorySeries temperatureSeries(const HistorySeries& logged) {
    HistorySeries series = logged;
    series.label = "Temperature (\u00B0C)";
    for (HistoryPoint& point : series.points) point.raw &= 0xFF;
    return series;
}

}  // namespace

// Linear search that returns the first series with the key, or nullptr; the pointer stays valid
// only while `series` is not changed.
const HistorySeries* SmartHistory::find(std::string_view key) const {
    const auto found = std::find_if(series.begin(), series.end(),
                                    [key](const HistorySeries& s) { return s.key == key; });
    return found == series.end() ? nullptr : &*found;
}

SmartHistory buildSmartHistory(std::vector<LoggedQuery> queries) {
    // Pointers into `queries`, which lives until this function returns.
    std::vector<std::pair<std::chrono::sys_seconds, const LoggedQuery*>> timed;
    for (const LoggedQuery& query : queries) {
        // A query whose time does not parse gets no entry, and so no index either.
        if (const auto time = parseLogTime(query.when)) timed.emplace_back(*time, &query);
    }
    // The stable sort keeps queries of the same second in the log's order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SmartHistory history;
    // The map keeps the series in ascending attribute ID, which is the order they end up in.
    std::map<uint8_t, HistorySeries> byId;
    for (const auto& [time, query] : timed) {
        // The index this query gets in history.queries, taken before the push.
        const std::size_t index = history.queries.size();
        history.queries.push_back(time);
        for (const LoggedAttribute& a : query->attributes) {
            // operator[] creates an empty series the first time an ID is seen.
            HistorySeries& series = byId[a.id];
            // A line that names an attribute twice keeps its first.
            if (!series.points.empty() && series.points.back().query == index) continue;
            series.points.push_back({index, time, a.value, a.raw});
        }
    }
    // Key, label, ID and flag are filled in once, after all points are gathered, and each series
    // is moved out of the map.
    for (auto& [id, series] : byId) {
        series.key = std::to_string(id);
        series.label = attributeNameText(id);
        series.attributeId = id;
        series.failureCount = std::any_of(kFailureCounts.begin(), kFailureCounts.end(),
                                          [id = id](const Predictor& p) { return p.id == id; });
        history.series.push_back(std::move(series));
    }
    return history;
}

std::optional<SmartHistory> readSmartHistory(Platform& platform, const std::string& folder,
                                             const DriveIdentity& identity) {
    std::vector<LoggedQuery> queries;
    // The callback copies every query the log holds; when the ATA log cannot be read, the NVMe log
    // is tried, and its result is returned as it is.
    if (!readAttributeLogQueries(platform, folder, identity,
                                 [&queries](const LoggedQuery& q) { queries.push_back(q); }))
        return readNvmeSmartHistory(platform, folder, identity);
    return buildSmartHistory(std::move(queries));
}

std::vector<HistorySeries> predictingSeries(const SmartHistory& history) {
    std::vector<HistorySeries> out;
    // Follows kFailureCounts, so the output is in legend order whatever the IDs are; each hit is
    // copied and given its short label.
    for (const Predictor& predictor : kFailureCounts) {
        if (const HistorySeries* logged = history.find(std::to_string(predictor.id))) {
            out.push_back(*logged);
            out.back().label = std::string(predictor.label);
        }
    }
    const HistorySeries* temperature = history.find(std::to_string(kTemperature));
    if (temperature == nullptr) temperature = history.find(std::to_string(kAirflowTemperature));
    // Only one temperature series is added, the low-byte copy built by temperatureSeries.
    if (temperature != nullptr) out.push_back(temperatureSeries(*temperature));
    // The NVMe series are appended last, copied and relabelled like the ATA ones.
    for (const NvmePredictor& predictor : kNvmePredictors) {
        if (const HistorySeries* logged = history.find(predictor.key)) {
            out.push_back(*logged);
            out.back().label = std::string(predictor.label);
        }
    }
    return out;
}

// False for point 0, for an index past the end and for any series not marked as a failure count,
// so only a strict rise counts.
bool rosePoint(const HistorySeries& series, std::size_t point) {
    return series.failureCount && point > 0 && point < series.points.size() &&
           series.points[point].raw > series.points[point - 1].raw;
}

std::vector<Rise> risesAtLastQuery(const SmartHistory& history) {
    std::vector<Rise> rises;
    const std::size_t count = history.queries.size();
    // With fewer than two queries there is no query before the last.
    if (count < 2) return rises;
    for (const HistorySeries& series : predictingSeries(history)) {
        const std::size_t n = series.points.size();
        // The series must have risen at its own last point.
        if (n < 2 || !rosePoint(series, n - 1)) continue;
        const HistoryPoint& before = series.points[n - 2];
        const HistoryPoint& last = series.points[n - 1];
        // Both points must belong to the history's last two queries: if the last query lacked the
        // attribute, the last point's index is count - 2 and nothing is reported.
        if (last.query != count - 1 || before.query != count - 2) continue;
        // `since` is the time of the earlier of the two queries.
        rises.push_back({series.label, before.raw, last.raw, before.time});
    }
    return rises;
}

std::string riseLine(const Rise& rise) {
    return rise.label + " rose from " + std::to_string(rise.from) + " to " +
           std::to_string(rise.to) + " since " + logDateText(rise.since);
}

std::vector<std::string> riseLines(const SmartHistory& history) {
    std::vector<std::string> lines;
    // One line per rise, in the order of predictingSeries.
    for (const Rise& rise : risesAtLastQuery(history)) lines.push_back(riseLine(rise));
    return lines;
}

std::vector<std::string> loggedRiseLines(Platform& platform, const DriveIdentity& drive) {
    const std::optional<SmartHistory> history =
        readSmartHistory(platform, platform.smartLogFolder(), drive);
    // With no log there are no lines.
    return history ? riseLines(*history) : std::vector<std::string>{};
}

std::string logDateText(std::chrono::sys_seconds when) {
    // The first 10 characters of logTimeText, taken as the date.
    return logTimeText(when).substr(0, 10);
}

}  // namespace sectorama
