// SPDX-License-Identifier: GPL-3.0-or-later
// Which machine folders a worker takes: a user's worker any (its own rights apply), a root worker
// only those that no other user could have changed, along the whole path.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "worker/machine_folder.h"

namespace sectorama::worker {
namespace {

namespace fs = std::filesystem;

TEST(MachineFolder, ARootWorkerTakesOnlyAFolderRootAloneControls) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make root's folders";
    test::TempDir dir;
    const fs::path open = dir / "open";
    const fs::path sticky = dir / "sticky";
    fs::create_directories(dir / "closed/machine");
    fs::create_directories(open / "machine");
    fs::create_directories(sticky / "machine");
    fs::permissions(dir / "closed", fs::perms::owner_all);
    fs::permissions(open, fs::perms::all);
    fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory_symlink(open / "machine", dir / "link");
    struct Case {
        fs::path folder;
        bool taken;
    };
    const Case cases[] = {
        {dir / "closed/machine", true},
        // Another user could rename the machine away and put one of theirs in its place.
        {open / "machine", false},
        // Not in a sticky folder: others cannot touch root's entries there.
        {sticky / "machine", true},
        // A sticky folder itself lets anyone add a machine.ini of theirs.
        {sticky, false},
        {dir / "link", false},
        {dir / "missing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machineFolderRefusal(c.folder.string(), 0).empty(), c.taken) << c.folder;
        // A user's worker works with that user's rights: any folder will do.
        EXPECT_EQ(machineFolderRefusal(c.folder.string(), 1000), "") << c.folder;
    }
}

}  // namespace
}  // namespace sectorama::worker
