// SPDX-License-Identifier: GPL-3.0-or-later
// filedisk for Linux: attaches a raw image file to a drive letter and detaches it again.
//   filedisk /mount N PATH SIZEM x: [--read-write]
//       N, the device number, is recorded; SIZEM is accepted and never used: the image is not
//       changed in size. Read-only unless --read-write is given.
//   filedisk /umount x:
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "attach.h"
#include "platform/common/ascii_case.h"

namespace {

bool sameWord(const std::string& word, const char* expected) {
    return sectorama::equalsIgnoringCase(word, expected);
}

bool allDigits(const std::string& text, std::size_t from = 0) {
    if (text.size() <= from) return false;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
    }
    return true;
}

// "2148M": digits, then M.
bool isSize(const std::string& text) {
    return text.size() > 1 && (text.back() == 'M' || text.back() == 'm') &&
           allDigits(text.substr(0, text.size() - 1));
}

int usage() {
    std::cerr << "usage: filedisk /mount N PATH SIZEM x: [--read-write]\n"
                 "       filedisk /umount x:\n";
    return filedisk::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const filedisk::Places places = filedisk::Places::fromEnvironment();
    const filedisk::Caller caller = filedisk::callerOfThisProcess();
    if ((args.size() == 5 || args.size() == 6) && sameWord(args[0], "/mount")) {
        const auto letter = filedisk::parseLetter(args[4]);
        const bool readWrite = args.size() == 6;
        if (!allDigits(args[1]) || args[2].empty() || !isSize(args[3]) || !letter ||
            (readWrite && args[5] != "--read-write"))
            return usage();
        return filedisk::mountImage(places, caller, {args[1], args[2], *letter, readWrite},
                                    std::cout, std::cerr);
    }
    if (args.size() == 2 && sameWord(args[0], "/umount")) {
        const auto letter = filedisk::parseLetter(args[1]);
        if (!letter) return usage();
        return filedisk::unmountImage(places, *letter, std::cout, std::cerr);
    }
    return usage();
}
