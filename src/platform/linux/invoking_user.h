// SPDX-License-Identifier: GPL-3.0-or-later
// The user a root process works for: whoever ran it through pkexec or sudo. Files the program
// creates are handed to that user, and desktop programs run as that user, never as root.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace sectorama {

struct InvokingUser {
    uid_t uid = 0;
    gid_t gid = 0;  // the user's primary group
    std::string name;
    std::string home;
};

// From the launcher's variables (PKEXEC_UID first, then SUDO_UID with SUDO_GID), looked up in the
// user database. Nothing unless the process runs as root, or when the variable is missing,
// malformed, names root or names no user.
std::optional<InvokingUser> invokingUserFrom(uid_t effectiveUid, const char* pkexecUid,
                                             const char* sudoUid, const char* sudoGid);

// The same from this process's own identity and environment; read once, at start.
std::optional<InvokingUser> invokingUser();

}  // namespace sectorama
