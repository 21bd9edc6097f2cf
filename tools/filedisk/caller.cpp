// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/linux/invoking_user.h"

namespace filedisk {

namespace {

std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// The caller's groups as the user database gives them; just the primary one when it has none.
std::vector<gid_t> groupsOf(const Caller& caller) {
    int count = 32;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgrouplist(caller.name.c_str(), caller.gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(caller.name.c_str(), caller.gid, groups.data(), &count) < 0)
            return {caller.gid};
    }
    groups.resize(static_cast<std::size_t>(count));
    return groups;
}

}  // namespace

Caller callerOfThisProcess() {
    if (const std::optional<sectorama::InvokingUser> user = sectorama::invokingUser())
        return {user->uid, user->gid, user->name};
    return {::getuid(), ::getgid(), userName(::getuid())};
}

// setfsuid/setfsgid act on this thread alone; setgroups is process-wide, which a single-threaded
// tool can afford for the moment of one open. The fs uid going from 0 to the caller's drops the
// capabilities that override file modes, which is the point.
ActingAs::ActingAs(const Caller& caller) {
    if (::geteuid() != 0 || caller.uid == 0) return;
    const int own = ::getgroups(0, nullptr);
    ownGroups_.resize(static_cast<std::size_t>(std::max(own, 0)));
    if (own < 0 || ::getgroups(own, ownGroups_.data()) != own) {
        ok_ = false;
        return;
    }
    const std::vector<gid_t> groups = groupsOf(caller);
    switched_ = true;
    ok_ = ::setgroups(groups.size(), groups.data()) == 0;
    ::setfsgid(caller.gid);
    ::setfsuid(caller.uid);
    // Both calls return the previous value; a second call tells whether the switch took.
    ok_ = ok_ && static_cast<gid_t>(::setfsgid(caller.gid)) == caller.gid &&
          static_cast<uid_t>(::setfsuid(caller.uid)) == caller.uid;
}

ActingAs::~ActingAs() {
    if (!switched_) return;
    ::setfsuid(0);
    ::setfsgid(0);
    ::setgroups(ownGroups_.size(), ownGroups_.data());
}

}  // namespace filedisk
