// SPDX-License-Identifier: GPL-3.0-or-later
// map show FILE: a rescue map's totals, as ddrescuelog -t reports them, or as JSON.
#include <ostream>
#include <sstream>

#include "cli/cli.h"
#include "cli/command_list.h"
#include "cli/json.h"
#include "rescue/map_file.h"
#include "rescue/map_totals.h"

namespace sectorama::cli {

namespace {

// Each total starts with ", ", so it must follow a field that is already written; totalsJson
// writes its plain fields first.
void addTotal(std::ostream& json, const char* name, const AreaTotal& total) {
    json << ", \"" << name << "\": {\"bytes\": " << total.bytes << ", \"areas\": " << total.areas
         << "}";
}

// The plain fields come first and the five area totals are appended after them, so the object
// closes only after badSector.
std::string totalsJson(const std::string& file, const MapTotals& totals) {
    std::ostringstream json;
    json << "{\"file\": " << jsonString(file)
         << ", \"currentPosition\": " << totals.currentPositionBytes
         << ", \"currentStatus\": " << jsonString(runPhaseName(totals.phase))
         << ", \"currentPass\": " << totals.pass << ", \"domainBegin\": " << totals.domainBeginBytes
         << ", \"domainEnd\": " << totals.domainEndBytes << ", \"areas\": " << totals.areas;
    addTotal(json, "nonTried", totals.nonTried);
    addTotal(json, "rescued", totals.rescued);
    addTotal(json, "nonTrimmed", totals.nonTrimmed);
    addTotal(json, "nonScraped", totals.nonScraped);
    addTotal(json, "badSector", totals.badSector);
    json << "}";
    return json.str();
}

}  // namespace

int runMapShow(CommandContext& context, Platform* platform) {
    // Exactly one non-option argument, the map file, is accepted.
    if (context.args.size() != 1 || context.args[0].starts_with("--")) {
        context.refuse("usage: sectorama-cli map show FILE [--json]");
        return kExitUsage;
    }
    const std::string& file = context.args[0];
    const MapParse parse = readRescueMapFile(*platform, file);
    // A map that does not parse is refused with the parser's own message, prefixed by the file
    // name.
    if (!parse.map) {
        context.refuse("sectorama-cli map show: " + file + ": " + parse.message());
        return kExitFailure;
    }
    const MapTotals totals = mapTotals(*parse.map);
    if (context.json) {
        context.out << totalsJson(file, totals) << '\n';
    } else {
        // Unlike the JSON line, no newline is added after the text totals.
        context.out << mapTotalsText(totals);
    }
    return kExitOk;
}

}  // namespace sectorama::cli
