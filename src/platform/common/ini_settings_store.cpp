// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/ini_settings_store.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/common/ascii_case.h"
#include "platform/common/atomic_file.h"

namespace sectorama {

namespace {

// Key paths compare like registry keys: without regard to letter case. Value names compare
// exactly, as the program's lookup does.
struct KeyLess {
    // Through this comparison store[] and find treat keys that differ only in case as one section,
    // which keeps the spelling it was first inserted with; the file lists sections in this order
    // too.
    bool operator()(const std::string& a, const std::string& b) const {
        return lessIgnoringCase(a, b);
    }
};

using Values = std::vector<std::pair<std::string, std::string>>;  // in insertion order
using Store = std::map<std::string, Values, KeyLess>;

// Newlines and carriage returns become \n and \r so each entry stays on one line. '=' is escaped
// in names only, since the reader splits at the first unescaped '=' and reads the rest as data:
// name a=b with data c=d is written a\=b=c=d.
std::string escape(std::string_view text, bool isName) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case ']':
                out += "\\]";
                break;
            case '=':
                out += isName ? "\\=" : "=";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Splits at the first unescaped '=' (when splitAtEquals) and removes the escapes.
std::string unescape(std::string_view text, bool splitAtEquals, std::size_t* consumed) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=' && splitAtEquals) break;
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += c;
        }
    }
    if (consumed != nullptr) *consumed = i;
    return out;
}

// nullopt only when the file cannot be opened. Empty lines, ';' lines, lines before the first
// header and lines without '=' are skipped; a repeated header reopens the same section, and a
// repeated name is kept twice, with load finding the first.
std::optional<Store> readStore(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Store store;
    Values* section = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            section =
                &store[unescape(std::string_view(line).substr(1, line.size() - 2), false, nullptr)];
            continue;
        }
        if (section == nullptr) continue;
        std::size_t nameEnd = 0;
        std::string name = unescape(line, true, &nameEnd);
        if (nameEnd >= line.size()) continue;  // no '=': not a value line
        std::string data = unescape(std::string_view(line).substr(nameEnd + 1), false, nullptr);
        section->emplace_back(std::move(name), std::move(data));
    }
    return store;
}

}  // namespace

IniSettingsStore::IniSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

// The file is read afresh on each call; a missing file, section or name all give nullopt.
std::optional<std::string> IniSettingsStore::load(std::string_view keyPath,
                                                  std::string_view valueName) {
    std::optional<Store> store = readStore(file_);
    if (!store) return std::nullopt;
    auto section = store->find(std::string(keyPath));
    if (section == store->end()) return std::nullopt;
    for (const auto& [name, data] : section->second) {
        if (name == valueName) return data;
    }
    return std::nullopt;
}

// Read, change and rewrite: a missing file starts an empty store. Only what readStore parsed is
// written back, so ';' lines do not survive a store; an existing name keeps its place, a new one
// goes last.
bool IniSettingsStore::store(std::string_view keyPath, std::string_view valueName,
                             std::string_view data) {
    std::error_code ec;
    Store store;
    if (std::filesystem::exists(file_, ec)) {
        std::optional<Store> existing = readStore(file_);
        if (!existing) return false;  // unreadable: never overwrite what we could not read
        store = std::move(*existing);
    }
    Values& values = store[std::string(keyPath)];
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const auto& v) { return v.first == valueName; });
    if (it != values.end()) {
        it->second = std::string(data);
    } else {
        values.emplace_back(std::string(valueName), std::string(data));
    }
    std::ostringstream out;
    for (const auto& [key, entries] : store) {
        out << '[' << escape(key, false) << "]\n";
        for (const auto& [name, value] : entries)
            out << escape(name, true) << '=' << escape(value, false) << '\n';
        out << '\n';
    }
    return writeFileAtomically(file_, out.str());
}

}  // namespace sectorama
