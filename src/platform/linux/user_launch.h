// SPDX-License-Identifier: GPL-3.0-or-later
// A program started as another user by a root process: the desktop programs (a browser, a file
// manager, a terminal window) run as the user who started this program, never as root.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/linux/invoking_user.h"

namespace sectorama {

// The environment a program started as `user` gets: this process's, with HOME, USER and LOGNAME
// the user's.
std::vector<std::string> userEnvironment(char* const* environment, const InvokingUser& user);

// Starts argv in a session of its own as `user`: with the user's supplementary groups, group and
// user id, that environment, and the user's home as its folder ("/" when it cannot be entered).
// Everything the child needs is prepared before the fork, so that the child makes system calls
// only. The pid of the running program; -1 when it could not be started or any step of giving it
// the user's identity failed (then nothing ran).
pid_t spawnAsUser(const std::vector<std::string>& argv, const InvokingUser& user);

}  // namespace sectorama
