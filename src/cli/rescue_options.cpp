// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rescue_options.h"

#include <charconv>

namespace sectorama::cli {

// One pass: the recognised options are taken out and every other word is kept in rest, in order;
// the first bad --retries count stops the scan, returning the problem with rest only partly
// filled.
RescueArgs takeRescueOptions(const std::vector<std::string>& args, bool resumable) {
    RescueArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--no-scrape") {
            out.choice.scrape = false;
        } else if (a == "--resume" && resumable) {
            out.choice.resume = true;
        } else if (a == "--retries") {
            // The count is the next word, which is consumed; when --retries is the last word the
            // count is empty and refused.
            const std::string n = i + 1 < args.size() ? args[++i] : "";
            int value = -1;
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
            // from_chars takes no '+' or leading blanks, and the end check refuses trailing
            // characters, so "+3", "3x", "-1" and "1001" are all refused while "0" is accepted.
            if (n.empty() || ec != std::errc() || end != n.data() + n.size() || value < 0 ||
                value > kMostRetries) {
                out.problem = "--retries takes a number of passes from 0 to " +
                              std::to_string(kMostRetries) + ", not \"" + n + "\"";
                return out;
            }
            // A later --retries overrides an earlier one.
            out.choice.retries = value;
        } else {
            out.rest.push_back(a);
        }
    }
    return out;
}

}  // namespace sectorama::cli
