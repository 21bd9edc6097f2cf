// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/smart_history_output.h"

#include <iomanip>
#include <ostream>

#include "cli/json.h"
#include "diagnostics/smart_texts.h"

namespace sectorama::cli {

namespace {

void printHistoryValue(std::ostream& out, const LoggedValue& v) {
    // The cast makes value print as a number even if its type is a character type; raw is streamed
    // as it is.
    out << "{\"when\": " << jsonString(v.when) << ", \"value\": " << static_cast<int>(v.value)
        << ", \"raw\": " << v.raw << "}";
}

// Only tracks marked changed are listed. The first flag picks the separator, so each item sits on
// its own indented line and the array closes with "\n  ]"; when no track changed, the output is
// just "[]".
void printChangesJson(std::ostream& out, const AttributeLogSummary& summary) {
    out << "[";
    bool first = true;
    for (const AttributeTrack& t : summary.attributes()) {
        if (!t.changed) continue;
        out << (first ? "\n    " : ",\n    ") << "{\"id\": " << static_cast<int>(t.id)
            << ", \"name\": " << jsonString(attributeNameText(t.id)) << ", \"first\": ";
        printHistoryValue(out, t.first);
        out << ", \"last\": ";
        printHistoryValue(out, t.last);
        out << "}";
        first = false;
    }
    out << (first ? "]" : "\n  ]");
}

// countsOverTime is called once into a local vector. It uses the same layout as the changes, and a
// missing reallocated or pending count goes through jsonOptional.
void printCountsJson(std::ostream& out, const AttributeLogSummary& summary) {
    const std::vector<SectorCounts> counts = summary.countsOverTime();
    out << "[";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"when\": " << jsonString(counts[i].when)
            << ", \"reallocated\": " << jsonOptional(counts[i].reallocated)
            << ", \"pending\": " << jsonOptional(counts[i].pending) << "}";
    }
    out << (counts.empty() ? "]" : "\n  ]");
}

// Each series takes one line, with its points inline; a point's time is formatted by logTimeText,
// and the id and value may be absent.
void printSeriesJson(std::ostream& out, const std::vector<HistorySeries>& series) {
    out << "[";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const HistorySeries& s = series[i];
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"key\": " << jsonString(s.key)
            << ", \"id\": " << jsonOptional(s.attributeId) << ", \"name\": " << jsonString(s.label)
            << ", \"points\": [";
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const HistoryPoint& p = s.points[k];
            out << (k == 0 ? "" : ", ") << "{\"time\": " << jsonString(logTimeText(p.time))
                << ", \"value\": " << jsonOptional(p.value) << ", \"raw\": " << p.raw << "}";
        }
        out << "]}";
    }
    out << (series.empty() ? "]" : "\n  ]");
}

}  // namespace

void printAttributeHistory(std::ostream& out, const AttributeLogReport& report) {
    const AttributeLogSummary& summary = report.summary;
    // The text header counts queries from the summary, while the JSON form falls back to the
    // history's count.
    out << "Attribute log " << report.logFile << ": " << summary.queries()
        << " queries\n\nAttributes that changed:\n";
    bool any = false;
    for (const AttributeTrack& t : summary.attributes()) {
        if (!t.changed) continue;
        any = true;
        out << "  " << std::setw(3) << static_cast<int>(t.id) << "  " << attributeNameText(t.id)
            << ": value " << static_cast<int>(t.first.value) << " -> "
            << static_cast<int>(t.last.value) << ", raw " << t.first.raw << " -> " << t.last.raw
            << "  (" << t.first.when << " -> " << t.last.when << ")\n";
    }
    // "none" keeps the section from being empty when no attribute changed.
    if (!any) out << "  none\n";
    out << "\nReallocated and pending sectors:\n";
    for (const SectorCounts& c : summary.countsOverTime()) {
        // A count missing at some time prints as "-" instead of a number.
        out << "  " << c.when << "  reallocated "
            << (c.reallocated ? std::to_string(*c.reallocated) : "-") << "  pending "
            << (c.pending ? std::to_string(*c.pending) : "-") << '\n';
    }
    const std::vector<std::string> rises = riseLines(report.history);
    // The blank separator appears only when there are rise lines, so otherwise the output ends
    // right after the counts.
    if (!rises.empty()) out << '\n';
    for (const std::string& line : rises) out << line << '\n';
}

void printSeriesHistory(std::ostream& out, const AttributeLogReport& report) {
    const SmartHistory& history = report.history;
    const std::vector<HistorySeries> series = predictingSeries(history);
    out << "Attribute log " << report.logFile << ": " << history.queries.size() << " queries\n";
    // For each query index q, every point of every predicting series is scanned for p.query == q.
    // A series with no point at that query is simply absent from the line, and the cost grows as
    // queries times all points.
    for (std::size_t q = 0; q < history.queries.size(); ++q) {
        out << "  " << logTimeText(history.queries[q]);
        for (const HistorySeries& s : series) {
            for (const HistoryPoint& p : s.points) {
                if (p.query == q) out << "  " << s.label << " " << p.raw;
            }
        }
        out << '\n';
    }
    const std::vector<std::string> rises = riseLines(history);
    if (!rises.empty()) out << '\n';
    for (const std::string& line : rises) out << line << '\n';
}

void printAttributeHistoryJson(std::ostream& out, const AttributeLogReport& report) {
    out << "{\n  \"log\": " << jsonString(report.logFile)
        << ",\n  \"drive\": {\"model\": " << jsonString(report.drive.model)
        << ", \"serial\": " << jsonString(report.drive.serialNumber) << "},\n  \"queries\": "
        << (report.summary.queries() != 0 ? report.summary.queries()
                                          : report.history.queries.size())
        << ",\n  \"changes\": ";
    printChangesJson(out, report.summary);
    out << ",\n  \"counts\": ";
    printCountsJson(out, report.summary);
    out << ",\n  \"attributes\": ";
    printSeriesJson(out, report.history.series);
    out << ",\n  \"rises\": [";
    const std::vector<std::string> rises = riseLines(report.history);
    // The rise lines are already sentences; they are only quoted and joined with ", " on one line.
    for (std::size_t i = 0; i < rises.size(); ++i)
        out << (i == 0 ? "" : ", ") << jsonString(rises[i]);
    out << "]\n}\n";
}

}  // namespace sectorama::cli
