// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/nvme_log.h"

#include <algorithm>

#include "device/drive_file_name.h"
#include "diagnostics/attribute_log.h"
#include "diagnostics/log_file.h"

namespace sectorama {

namespace {

// Writes and reads the NVMe attribute log, one line per query. nvmeLogLine formats the time and
// then each field as a tab followed by "key;value;", and appendNvmeLog appends that line to the
// drive's file through appendLogLine. parseNvmeLogLine checks the time with the ATA log's parser
// and then each tab-separated pair. readNvmeLogQueries streams the file through readLogLines and
// hands on only the lines that parse, and readNvmeHistory groups their values into one series per
// key.
constexpr std::size_t kTimeTextLength = 19;  // yyyy-mm-dd HH:MM:SS
// 25 fields of at most 1 + 30 + 1 + 39 + 1 characters, and the time.
constexpr std::size_t kLongestLine = 4096;

bool isKey(std::string_view key) {
    // Keys may hold only lower-case letters, digits and underscores, so an empty or upper-case key
    // rejects the pair.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// "key;value;"
std::optional<LoggedNvmeValue> parsePair(std::string_view text) {
    const std::size_t first = text.find(';');
    // Example: "media_errors;3;" has its first ';' at 12 and ends in ';', so the value is the
    // single character at 13. "key;" is rejected because its only ';' is its last character.
    if (first == std::string_view::npos || text.back() != ';' || first + 1 >= text.size())
        return std::nullopt;
    const std::string_view key = text.substr(0, first);
    const std::optional<Uint128> value =
        parseDecimal128(text.substr(first + 1, text.size() - first - 2));
    if (!isKey(key) || !value) return std::nullopt;
    return LoggedNvmeValue{std::string(key), *value};
}

}  // namespace

std::string nvmeLogFileName(const DriveIdentity& identity) {
    const std::string model = driveFileNamePart(identity.model);
    const std::string serial = driveFileNamePart(identity.serialNumber);
    // A name is withheld only when both parts are empty; with one empty part the name still has
    // the other part and the dash.
    if (model.empty() && serial.empty()) return {};
    return model + "-" + serial + ".nvme.csv";
}

std::string nvmeLogLine(std::chrono::sys_seconds when, const std::vector<NvmeField>& fields) {
    std::string line = logTimeText(when) + ";";
    for (const NvmeField& field : fields)
        line += "\t" + field.key + ";" + decimalText(field.number) + ";";
    return line + "\n";
}

bool appendNvmeLog(Platform& platform, const std::string& folder, const DriveIdentity& identity,
                   const std::vector<NvmeField>& fields, std::chrono::sys_seconds when) {
    const std::string name = nvmeLogFileName(identity);
    if (folder.empty() || name.empty() || fields.empty()) return false;
    return appendLogLine(platform, folder + "/" + name, nvmeLogLine(when, fields));
}

std::optional<LoggedNvmeQuery> parseNvmeLogLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the time and the ';' after it go to the ATA parser, which checks the time's layout; a
    // line that is just the time is rejected as holding no fields.
    const std::optional<LoggedQuery> timeOnly =
        parseAttributeLogLine(line.substr(0, std::min(line.size(), kTimeTextLength + 1)));
    if (!timeOnly || line.size() == kTimeTextLength + 1) return std::nullopt;
    LoggedNvmeQuery query{timeOnly->when, {}};
    line.remove_prefix(kTimeTextLength + 1);
    while (!line.empty()) {
        // Each field must start with a tab, and one bad pair rejects the whole line rather than
        // keeping the good pairs.
        if (line.front() != '\t') return std::nullopt;
        line.remove_prefix(1);
        const std::size_t end = line.find('\t');
        const std::optional<LoggedNvmeValue> value = parsePair(line.substr(0, end));
        if (!value) return std::nullopt;
        query.values.push_back(*value);
        // When no tab follows, the pair was the last and the loop ends; otherwise the rest starts
        // at the next tab.
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    return query;
}

std::optional<std::vector<NvmeSeries>> readNvmeHistory(Platform& platform,
                                                       const std::string& folder,
                                                       const DriveIdentity& identity) {
    std::vector<NvmeSeries> series;
    const auto take = [&series](const LoggedNvmeQuery& query) {
        for (const LoggedNvmeValue& v : query.values) {
            auto it = std::find_if(series.begin(), series.end(),
                                   [&v](const NvmeSeries& s) { return s.key == v.key; });
            if (it == series.end()) {
                const std::string shown = nvmeFieldName(v.key);
                // Series are found by a linear search and appended when new, so they keep the
                // order in which keys first appear, named by nvmeFieldName or else by the key
                // itself.
                it = series.insert(series.end(), {v.key, shown.empty() ? v.key : shown, {}});
            }
            it->points.push_back({query.when, v.value});
        }
    };
    if (!readNvmeLogQueries(platform, folder, identity, take)) return std::nullopt;
    return series;
}

bool readNvmeLogQueries(Platform& platform, const std::string& folder,
                        const DriveIdentity& identity,
                        const std::function<void(const LoggedNvmeQuery&)>& take) {
    const std::string name = nvmeLogFileName(identity);
    if (folder.empty() || name.empty()) return false;
    return readLogLines(platform, folder + "/" + name, kLongestLine,
                        [&take](std::string_view line) {
                            if (const std::optional<LoggedNvmeQuery> query = parseNvmeLogLine(line))
                                take(*query);
                        });
}

}  // namespace sectorama
