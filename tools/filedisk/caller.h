// SPDX-License-Identifier: GPL-3.0-or-later
// Whom filedisk works for: the user who ran it through pkexec or sudo, or else the process's real
// user (a root login, or filedisk run without root). The image is opened with that user's rights,
// and the mounted files belong to that user, so that being started as root gives no one access to
// a file they could not open themselves.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace filedisk {

struct Caller {
    uid_t uid = 0;
    gid_t gid = 0;     // the primary group, which owns the mounted files
    std::string name;  // for messages: the user name, or the number when there is none
};

// Read once, at start, from the launcher's variables and the user database.
Caller callerOfThisProcess();

// While it lives, this thread opens files as `caller` does: file system uid, gid and supplementary
// groups are the caller's, so modes, groups and ACLs all count. Nothing changes when the process
// is not root or the caller is root. `ok()` is false when the switch failed; nothing is opened
// then.
class ActingAs {
  public:
    explicit ActingAs(const Caller& caller);
    ~ActingAs();
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool ok() const { return ok_; }

  private:
    std::vector<gid_t> ownGroups_;  // this process's, given back at the end
    bool switched_ = false;
    bool ok_ = true;
};

}  // namespace filedisk
