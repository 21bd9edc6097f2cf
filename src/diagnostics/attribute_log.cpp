// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/attribute_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include "device/drive_file_name.h"
#include "diagnostics/log_file.h"

namespace sectorama {

namespace {

constexpr std::size_t kTimeTextLength = 19;  // yyyy-mm-dd HH:MM:SS
// A line holds a time and at most 30 triplets of at most 1 + 3 + 3 + 15 + 3 characters.
constexpr std::size_t kLongestLine = 1024;

// "yyyy-mm-dd HH:MM:SS", digits where the pattern has them.
bool isTimeText(std::string_view text) {
    // Each 'd' needs an ASCII digit, and every other position needs exactly the pattern's
    // character, so the length and the separators are checked together. Out-of-range numbers such
    // as month 13 pass here and are left to parseLogTime.
    constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kPattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
    }
    return true;
}

template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "id;value;raw;"
std::optional<LoggedAttribute> parseTriplet(std::string_view text) {
    // Each of the three fields must end with ';', and nothing may follow the third. "5;100;0;"
    // parses, while "5;100;0" and "5;100;0;x" do not.
    std::string_view fields[3];
    for (std::string_view& field : fields) {
        const std::size_t end = text.find(';');
        if (end == std::string_view::npos) return std::nullopt;
        field = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    if (!text.empty()) return std::nullopt;
    const auto id = number<uint8_t>(fields[0]);
    const auto value = number<uint8_t>(fields[1]);
    const auto raw = number<uint64_t>(fields[2]);
    // ID 0 is refused, matching the writer, which never logs empty entries.
    if (!id || *id == 0 || !value || !raw) return std::nullopt;
    return LoggedAttribute{*id, *value, *raw};
}

}  // namespace

std::string attributeLogFileName(const DriveIdentity& identity) {
    const std::string model = driveFileNamePart(identity.model);
    const std::string serial = driveFileNamePart(identity.serialNumber);
    // When only one text is present the name is still formed, for example "-SERIAL.ata.csv" when
    // the model is empty.
    if (model.empty() && serial.empty()) return {};
    return model + "-" + serial + ".ata.csv";
}

std::string logTimeText(std::chrono::sys_seconds when) {
    const std::time_t t = when.time_since_epoch().count();
    std::tm parts{};
    // A time that gmtime_r cannot convert gives empty text instead of a line.
    if (::gmtime_r(&t, &parts) == nullptr) return {};
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::optional<std::chrono::sys_seconds> parseLogTime(std::string_view text) {
    using namespace std::chrono;
    if (!isTimeText(text)) return std::nullopt;
    // The dereference always finds a value here: isTimeText has already made each field all
    // digits, and at most four digits cannot overflow int.
    const auto field = [text](std::size_t at, std::size_t length) {
        return *number<int>(text.substr(at, length));
    };
    const year_month_day date{year{field(0, 4)}, month{static_cast<unsigned>(field(5, 2))},
                              day{static_cast<unsigned>(field(8, 2))}};
    const int hh = field(11, 2), mm = field(14, 2), ss = field(17, 2);
    // year_month_day::ok rejects dates that do not exist, such as the 30th of February. The clock
    // fields are checked by hand, so a leap second written as 23:59:60 is refused.
    if (!date.ok() || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    return sys_days{date} + hours{hh} + minutes{mm} + seconds{ss};
}

std::string attributeLogLine(std::chrono::sys_seconds when, const AttributeTable& attributes) {
    // A table with attributes 5 and 194 gives the time and ';', then "\t5;value;raw;" and
    // "\t194;value;raw;", then a newline. Each number is in decimal, and raw is the whole 64-bit
    // field.
    std::string line = logTimeText(when) + ";";
    for (const AttributeEntry& entry : attributes) {
        if (entry.id == 0) continue;
        line += "\t" + std::to_string(entry.id) + ";" + std::to_string(entry.value) + ";" +
                std::to_string(entry.raw) + ";";
    }
    return line + "\n";
}

bool appendAttributeLog(Platform& platform, const std::string& folder,
                        const DriveIdentity& identity, const AttributeTable& attributes,
                        std::chrono::sys_seconds when) {
    const std::string name = attributeLogFileName(identity);
    // Nothing is appended when every entry is empty, so the log never gains a line that holds only
    // a time.
    const bool any = std::any_of(attributes.begin(), attributes.end(),
                                 [](const AttributeEntry& e) { return e.id != 0; });
    if (folder.empty() || name.empty() || !any) return false;
    return appendLogLine(platform, folder + "/" + name, attributeLogLine(when, attributes));
}

std::optional<LoggedQuery> parseAttributeLogLine(std::string_view line) {
    // A trailing carriage return from a file with CRLF line ends is dropped before the layout is
    // checked.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first 19 characters must form the time text, and the 20th must be ';'.
    if (line.size() < kTimeTextLength + 1 || line[kTimeTextLength] != ';' ||
        !isTimeText(line.substr(0, kTimeTextLength))) {
        return std::nullopt;
    }
    LoggedQuery query;
    query.when = std::string(line.substr(0, kTimeTextLength));
    line.remove_prefix(kTimeTextLength + 1);
    // Each triplet must start with a tab and runs to the next tab or to the end of the line. One
    // malformed triplet discards the whole line, not just itself. A line that holds only the time
    // gives a query with no attributes.
    while (!line.empty()) {
        if (line.front() != '\t') return std::nullopt;
        line.remove_prefix(1);
        const std::size_t end = line.find('\t');
        const auto attribute = parseTriplet(line.substr(0, end));
        if (!attribute) return std::nullopt;
        query.attributes.push_back(*attribute);
        // substr(end) keeps the tab, so the next round checks that it is there.
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    return query;
}

bool readAttributeLogQueries(Platform& platform, const std::string& folder,
                             const DriveIdentity& identity,
                             const std::function<void(const LoggedQuery&)>& take) {
    const std::string name = attributeLogFileName(identity);
    if (folder.empty() || name.empty()) return false;
    // Lines longer than kLongestLine, and lines that do not parse, are skipped without notice, so
    // take only ever sees well-formed queries, in the file's order.
    return readLogLines(platform, folder + "/" + name, kLongestLine,
                        [&take](std::string_view line) {
                            if (const auto query = parseAttributeLogLine(line)) take(*query);
                        });
}

}  // namespace sectorama
