// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <charconv>
#include <limits>

namespace faildisk {

namespace {

// The whole text must be consumed, so "12x", " 12", "-1" and an empty string all fail, and a value
// above the uint64_t range fails with result_out_of_range; `value` may be written even when false
// is returned.
bool parseNumber(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end && !text.empty();
}

// Splits at the first colon, so "1:2:3" fails because "2:3" is not a number; "8:4" and "4:4" fail
// because begin must be below the exclusive end.
bool parseRange(const std::string& text, Range& range) {
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && parseNumber(text.substr(0, colon), range.begin) &&
           parseNumber(text.substr(colon + 1), range.end) && range.begin < range.end;
}

bool parseMs(const std::string& text, uint32_t& ms) {
    uint64_t value = 0;
    // Values above 4294967295 are rejected rather than truncated.
    if (!parseNumber(text, value) || value > std::numeric_limits<uint32_t>::max()) return false;
    ms = static_cast<uint32_t>(value);
    return true;
}

// Applies one option that takes a value; false when the value is wrong.
bool applyValue(Options& o, const std::string& name, const std::string& value) {
    if (name == "--bad") {
        Range range;
        if (!parseRange(value, range)) return false;
        o.bad.push_back(range);
        return true;
    }
    if (name == "--delay-ms") return parseMs(value, o.failDelayMs);
    if (name == "--good-delay-ms") return parseMs(value, o.goodDelayMs);
    // A sector size of 0 is rejected.
    if (name == "--sector") return parseNumber(value, o.sectorSize) && o.sectorSize > 0;
    // Reached only for --log, because the caller passes just the five value-taking names.
    o.log = value;  // --log
    return !value.empty();
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--heal-on-write") {
            o.healOnWrite = true;
        } else if (arg == "--fsync-erofs") {
            o.fsyncErofs = true;
        } else if (arg == "--bad" || arg == "--delay-ms" || arg == "--good-delay-ms" ||
                   arg == "--sector" || arg == "--log") {
            // A value option as the last argument, or with a value that does not parse, fails the
            // whole parse.
            if (i + 1 == args.size() || !applyValue(o, arg, args[i + 1])) {
                error = "bad or missing value for " + arg;
                return std::nullopt;
            }
            // Skips the value just consumed.
            ++i;
        } else if (arg.starts_with("--")) {
            error = "unknown option " + arg;
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    // Exactly two positional words are required, taken in order as image and then mount point.
    if (positional.size() != 2) {
        error = "expected IMAGE and MOUNTPOINT";
        return std::nullopt;
    }
    o.image = positional[0];
    o.mountPoint = positional[1];
    return o;
}

}  // namespace faildisk
