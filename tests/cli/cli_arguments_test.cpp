// SPDX-License-Identifier: GPL-3.0-or-later
// Arguments that name no disk or drive, or that a command does not take: said plainly, with the
// usage status when the text cannot be what the command wants, before any question is asked and
// before anything is opened or written.
#include <gtest/gtest.h>

#include "support/cli_run.h"
#include "support/machine_builder.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

// Disks 0 and 1 of 128 sectors, a volume d: on disk 0.
struct Machine {
    Machine() {
        test::MachineBuilder machine(dir.path());
        machine.addDisk(0, 128, {{0x06, 8, 120}});
        machine.addDisk(1, 128);
        machine.addPartitionVolume('d', 0, 1);
        machine.write();
    }
    test::CliRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--machine", dir.path().string()});
        return test::cli(args);
    }
    test::TempDir dir;
};

TEST(CliArguments, AreCheckedBeforeAnythingIsAskedOrOpened) {
    Machine m;
    const std::string file = (m.dir / "record").string();
    const std::string notANumber =
        " is not a disk number (0, 1, ... as \"sectorama-cli disks\" lists them)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"disks", "x"}, 2, "sectorama-cli disks: unexpected \"x\"\nusage: sectorama-cli disks\n"},
        {{"drives", "x"},
         2,
         "sectorama-cli drives: unexpected \"x\"\nusage: sectorama-cli drives\n"},
        {{"disk", "copy", "abc", "def"}, 2, "sectorama-cli disk copy: \"abc\"" + notANumber},
        {{"disk", "copy", "99999999999999999999", "1"},
         2,
         "sectorama-cli disk copy: \"99999999999999999999\"" + notANumber},
        {{"disk", "copy", "0", "01"}, 2, "sectorama-cli disk copy: \"01\"" + notANumber},
        {{"disk", "copy", "0", "7"}, 1, "sectorama-cli disk copy: there is no disk 7\n"},
        {{"mbr", "backup", "c:", file}, 2, "sectorama-cli mbr backup: \"c:\"" + notANumber},
        {{"mbr", "restore", "9", file, "--yes"},
         1,
         "sectorama-cli mbr restore: there is no disk 9\n"},
        {{"bootsector", "backup", "q:", file}, 1, "sectorama-cli bootsector backup: no drive q:\n"},
        {{"surface-test", "7", "--full", "--read-write"},
         1,
         "sectorama-cli surface-test: there is no disk 7\n"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const test::CliRun run = m.run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

}  // namespace
}  // namespace sectorama
