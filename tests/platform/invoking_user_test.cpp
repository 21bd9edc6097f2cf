// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/invoking_user.h"

#include <gtest/gtest.h>
#include <pwd.h>

namespace sectorama {
namespace {

// "nobody" exists on every Debian machine; its uid is looked up rather than assumed.
uid_t nobodyUid() {
    const passwd* entry = getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 0;
}

TEST(InvokingUser, IsTheLaunchersUserOnlyForARootProcess) {
    const uid_t nobody = nobodyUid();
    if (nobody == 0) GTEST_SKIP() << "no user 'nobody' on this machine";
    const std::string id = std::to_string(nobody);

    const auto byPkexec = invokingUserFrom(0, id.c_str(), "0", nullptr);
    ASSERT_TRUE(byPkexec);
    EXPECT_EQ(byPkexec->uid, nobody);
    EXPECT_EQ(byPkexec->name, "nobody");

    const auto bySudo = invokingUserFrom(0, nullptr, id.c_str(), "4242");
    ASSERT_TRUE(bySudo);
    EXPECT_EQ(bySudo->gid, 4242u);

    struct Case {
        uid_t euid;
        const char* pkexec;
        const char* sudo;
    };
    const Case none[] = {
        {1000, id.c_str(), nullptr},  // not root: works for itself
        {0, nullptr, nullptr},        // root by its own login
        {0, "0", nullptr},            // root invoking root
        {0, "12x", nullptr},          // malformed
        {0, "", ""},
        {0, "4294967294", nullptr},  // no such user
    };
    for (const Case& c : none) {
        EXPECT_FALSE(invokingUserFrom(c.euid, c.pkexec, c.sudo, nullptr))
            << c.euid << " " << (c.pkexec ? c.pkexec : "-");
    }
}

}  // namespace
}  // namespace sectorama
