// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/invoking_user.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sectorama {

namespace {

// Parses the whole text as a decimal id: null, empty, leading spaces, a sign, trailing text
// ("1000x") or a value past uint32_t's range give nullopt, so "1000" yields 1000.
std::optional<uint32_t> idFrom(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    uint32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<InvokingUser> invokingUserFrom(uid_t effectiveUid, const char* pkexecUid,
                                             const char* sudoUid, const char* sudoGid) {
    // PKEXEC_UID wins whenever it parses; sudo's variables are read only when it is missing or
    // malformed, and bySudo records which launcher gave the uid so that only sudo's group is
    // applied below.
    if (effectiveUid != 0) return std::nullopt;
    std::optional<uint32_t> uid = idFrom(pkexecUid);
    const bool bySudo = !uid;
    if (bySudo) uid = idFrom(sudoUid);
    // A missing uid gives nothing, and so does a parsed uid of 0.
    if (!uid || *uid == 0) return std::nullopt;

    // getpwuid_r writes the entry's strings into this caller-owned buffer; an entry too large for
    // it makes the call fail, which gives nullopt here.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A non-zero return is an error; zero with found left null means no user has that uid.
    if (getpwuid_r(static_cast<uid_t>(*uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return std::nullopt;
    }
    InvokingUser user;
    user.uid = found->pw_uid;
    user.gid = found->pw_gid;
    user.name = found->pw_name != nullptr ? found->pw_name : "";
    user.home = found->pw_dir != nullptr ? found->pw_dir : "";
    // sudo names the group it was started with; pkexec only the user.
    if (bySudo) {
        // A missing or malformed SUDO_GID keeps the primary group from the user database.
        if (const std::optional<uint32_t> gid = idFrom(sudoGid))
            user.gid = static_cast<gid_t>(*gid);
    }
    return user;
}

std::optional<InvokingUser> invokingUser() {
    return invokingUserFrom(geteuid(), std::getenv("PKEXEC_UID"), std::getenv("SUDO_UID"),
                            std::getenv("SUDO_GID"));
}

}  // namespace sectorama
