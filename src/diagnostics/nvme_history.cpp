// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/nvme_history.h"

#include <algorithm>
#include <limits>
#include <map>

#include "diagnostics/attribute_log.h"
#include "diagnostics/nvme_records.h"

namespace sectorama {
namespace {

// Converts parsed NVMe log queries into a SmartHistory of per-field series. Queries whose time
// cannot be parsed are dropped, and the rest are ordered by time, each getting the index of its
// place in history.queries. Every value then becomes a point in the series for its key, created
// the first time the key is seen. The composite temperature is renamed and converted to Celsius,
// and the series keep the order in which their keys first appear.
constexpr const char* kCompositeTemperature = "temperature_kelvin";

bool isFailureCount(const std::string& key) {
    return key == "media_errors" || key == "error_log_entries";
}

uint64_t shown(const Uint128& value) {
    // Values wider than 64 bits saturate to the largest uint64_t instead of keeping only the low
    // half.
    return value.fitsIn64() ? value.low : std::numeric_limits<uint64_t>::max();
}

}  // namespace

SmartHistory buildNvmeHistory(const std::vector<LoggedNvmeQuery>& queries) {
    struct Timed {
        std::chrono::sys_seconds time;
        const LoggedNvmeQuery* query;
    };
    std::vector<Timed> timed;
    for (const LoggedNvmeQuery& q : queries) {
        if (const auto time = parseLogTime(q.when)) timed.push_back({*time, &q});
    }
    // stable_sort keeps queries with the same time in the log's order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    SmartHistory history;
    std::map<std::string, HistorySeries> byKey;
    std::vector<std::string> order;
    for (const Timed& t : timed) {
        const std::size_t index = history.queries.size();
        history.queries.push_back(t.time);
        for (const LoggedNvmeValue& v : t.query->values) {
            const bool temperature = v.key == kCompositeTemperature;
            const std::string key = temperature ? "temperature" : v.key;
            auto [it, added] = byKey.try_emplace(key);
            HistorySeries& series = it->second;
            if (added) {
                order.push_back(key);
                series.key = key;
                series.label = temperature ? "Temperature (°C)" : nvmeFieldName(v.key);
                if (series.label.empty()) series.label = v.key;
                series.failureCount = isFailureCount(v.key);
            }
            // A key repeated within one query keeps only its first value, so each series has at
            // most one point per query index.
            if (!series.points.empty() && series.points.back().query == index) continue;
            uint64_t raw = shown(v.value);
            // Only a value that fits 16 bits is converted; a temperature below 0 °C is shown as 0
            // because the series holds unsigned values.
            if (temperature && v.value.fitsIn64() && raw <= 0xFFFF) {
                raw =
                    static_cast<uint64_t>(std::max(0, kelvinToCelsius(static_cast<uint16_t>(raw))));
            }
            series.points.push_back({index, t.time, std::nullopt, raw});
        }
    }
    for (const std::string& key : order) history.series.push_back(std::move(byKey[key]));
    return history;
}

std::optional<SmartHistory> readNvmeSmartHistory(Platform& platform, const std::string& folder,
                                                 const DriveIdentity& identity) {
    std::vector<LoggedNvmeQuery> queries;
    if (!readNvmeLogQueries(platform, folder, identity,
                            [&queries](const LoggedNvmeQuery& q) { queries.push_back(q); }))
        return std::nullopt;
    return buildNvmeHistory(queries);
}

}  // namespace sectorama
