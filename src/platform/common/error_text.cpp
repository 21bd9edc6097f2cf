// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common/error_text.h"

#include <cstring>

namespace sectorama {

namespace {

// The GNU and the XSI strerror_r differ in their result; both end up as the text.
[[maybe_unused]] const char* textOf(int rc, const char* buffer) {
    return rc == 0 ? buffer : "";
}
[[maybe_unused]] const char* textOf(const char* text, const char*) {
    return text != nullptr ? text : "";
}

}  // namespace

std::string errnoText(int code) {
    // glibc names every code it knows; "Unknown error N" is no text of the system's.
    if (::strerrorname_np(code) == nullptr) return {};
    char buffer[256] = {};
    return textOf(::strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace sectorama
