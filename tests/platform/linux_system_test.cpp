// SPDX-License-Identifier: GPL-3.0-or-later
// Safe mode, exit, and started programs: which argument vectors the linux backend runs.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/linux/linux_platform.h"
#include "support/machine_builder.h"
#include "support/recording_runner.h"
#include "support/temp_dir.h"
#include "system/exit_windows.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::Argv;
using test::RecordingRunner;

// Sets or removes an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // A null value unsets the variable. The old value is saved only if the variable was set, so
    // old_ stays empty otherwise.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Only the pointer name_ is kept, so the name passed in must outlive the object. String
    // literals, as used here, do.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class LinuxSystem : public ::testing::Test {
  protected:
    // Writes the fake kernel command line to temp/cmdline and treats the existence of temp/systemd
    // as "systemd is running". The folder is never removed, so within one test a call with false
    // after one with true still finds it. Each call builds a new platform that shares the same
    // recording runner.
    std::unique_ptr<Platform> platformWith(const std::string& cmdline, bool systemdRuns) {
        std::ofstream(temp / "cmdline") << cmdline << "\n";
        if (systemdRuns) fs::create_directories(temp / "systemd");
        LinuxPlatformOptions options;
        options.proc = temp.path().string();
        options.systemdRuntime = (temp / "systemd").string();
        options.settingsFile = (temp / "registry.ini").string();
        options.runner = runner;
        return makeLinuxPlatform(options);
    }

    test::TempDir temp;
    // Shared with every platform the fixture builds. It records argument vectors run to their end
    // in ran, detached starts in started, and starts as another user in startedAs. Its status and
    // errors callbacks decide what each run reports.
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
};

// Flag 4 ends the session named by XDG_SESSION_ID. With no session, or with the value "--all",
// nothing runs and the call fails. Flags 5, 7 and 12 map to halt, reboot and poweroff.
TEST_F(LinuxSystem, ExitWindowsRunsTheCommandForItsFlags) {
    struct Row {
        uint32_t flags;
        const char* session;
        Argv argv;  // empty: nothing may run
    };
    const Row rows[] = {
        {4, "c7", {"loginctl", "terminate-session", "c7"}},
        {4, nullptr, {}},
        {4, "--all", {}},
        {5, "c7", {"systemctl", "halt"}},
        {7, "c7", {"systemctl", "reboot"}},
        {12, "c7", {"systemctl", "poweroff"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        ScopedEnv session("XDG_SESSION_ID", row.session);
        runner->ran.clear();
        auto platform = platformWith("", false);
        // The call reports success exactly in the rows where a command is expected.
        EXPECT_EQ(platform->exitWindows(row.flags), !row.argv.empty());
        EXPECT_EQ(runner->ran,
                  row.argv.empty() ? std::vector<Argv>{} : std::vector<Argv>{row.argv});
    }
    // From here on every run exits with 1, which stands for the command refusing.
    runner->status = [](const Argv&) { return 1; };
    auto refusing = platformWith("", false);
    EXPECT_FALSE(refusing->exitWindows(7)) << "a refused reboot";
    // The program then stays open: the restart is not reported as under way.
    EXPECT_FALSE(clsExitWindows(*refusing).ExitWindows(2));
}

// Safe mode comes from markers on the kernel command line, or from systemd's active targets when
// the systemd folder exists. For example, "ro single" is safe with no systemd, while "ro quiet" is
// safe only when emergency.target is active.
TEST_F(LinuxSystem, SafeModeFromActiveTargetsOrTheKernelCommandLine) {
    struct Row {
        const char* cmdline;
        bool systemdRuns;
        const char* activeTarget;
        bool safe;
    };
    const Row rows[] = {
        {"ro quiet panic=1", false, nullptr, false},
        {"ro single", false, nullptr, true},
        {"systemd.unit=emergency.target", false, nullptr, true},
        {"init=/bin/sh 1", false, nullptr, true},
        {"ro quiet", true, "emergency.target", true},
        {"ro quiet", true, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cmdline);
        runner->ran.clear();
        const std::string active = row.activeTarget ? row.activeTarget : "";
        // This imitates `systemctl is-active --quiet <unit>`. It returns 0 only for the row's
        // active target and 3 for every other unit. In the fifth row, asking about
        // emergency.target gets 0, so the result is safe.
        runner->status = [active](const Argv& argv) { return argv.back() == active ? 0 : 3; };
        EXPECT_EQ(platformWith(row.cmdline, row.systemdRuns)->isSafeMode(), row.safe);
        // Each query is the same three words with the unit last. That is why the last element is
        // cut off before comparing.
        for (const Argv& argv : runner->ran)
            EXPECT_EQ(Argv(argv.begin(), argv.end() - 1),
                      (Argv{"systemctl", "is-active", "--quiet"}));
        // systemctl is asked only when systemd runs. In the last row it is asked, nothing is
        // active, and the command line holds no marker, so the result is not safe.
        EXPECT_EQ(runner->ran.empty(), !row.systemdRuns);
    }
}

// Programs and documents are started detached, so they land in started and never in ran. Each
// argument stays one element, including "/images/my disk.RAWC" with its blank.
TEST_F(LinuxSystem, ProgramsAndDocumentsStartWithAnArgumentVector) {
    auto platform = platformWith("", false);
    EXPECT_TRUE(platform->startProgram("filedisk", {"/mount", "0", "/images/my disk.RAWC", "f:"}));
    EXPECT_TRUE(platform->openDocument("/opt/sectorama/help/hlp_img.htm"));
    // A document whose name begins with '-' is passed as "./-help.htm", so that xdg-open does not
    // read it as an option.
    EXPECT_TRUE(platform->openDocument("-help.htm"));
    // An empty program name fails, and nothing is recorded.
    EXPECT_FALSE(platform->startProgram("", {}));
    EXPECT_EQ(runner->started,
              (std::vector<Argv>{{"filedisk", "/mount", "0", "/images/my disk.RAWC", "f:"},
                                 {"xdg-open", "/opt/sectorama/help/hlp_img.htm"},
                                 {"xdg-open", "./-help.htm"}}));
    EXPECT_TRUE(runner->ran.empty());
}

// The tools shipped with the program are found beside it (a build tree), else in the installed
// helpers' folder relative to it, never on the search path by their bare names; other programs
// are left to the search path.
TEST_F(LinuxSystem, AShippedToolIsStartedFromBesideTheProgramOrTheHelpersFolder) {
    fs::create_directories(temp / "bin");
    fs::create_directories(temp / "self");
    // The program's own executable is read from proc/self/exe, so this link places it in temp/bin.
    fs::create_symlink(temp / "bin/sectorama", temp / "self/exe");
    std::ofstream(temp / "bin/filedisk") << "#!/bin/sh\n";
    fs::permissions(temp / "bin/filedisk", fs::perms::owner_all);
    // The file is not executable, so it is not taken from beside the program, and the helpers'
    // folder path is used instead.
    std::ofstream(temp / "bin/explorer") << "not a program\n";
    auto platform = platformWith("", false);
    EXPECT_TRUE(platform->startProgram("filedisk", {"/umount", "x:"}));
    EXPECT_TRUE(platform->startProgram("explorer", {"x:"}));
    // An absolute path is used as given, and a program that is not shipped keeps its bare name.
    EXPECT_TRUE(platform->startProgram("/usr/bin/filedisk", {}));
    EXPECT_TRUE(platform->startProgram("x-terminal-emulator", {}));
    // The helpers' path is derived from the program's location even though no file exists there.
    // It stays under temp, ends in sectorama/explorer, and avoids bin.
    const std::string installed = platform->shippedProgram("explorer");
    EXPECT_TRUE(installed.starts_with(temp.path().string() + "/") &&
                installed.ends_with("/sectorama/explorer") &&
                installed.find("/bin/") == std::string::npos)
        << installed;
    EXPECT_EQ(runner->started,
              (std::vector<Argv>{{(temp / "bin/filedisk").string(), "/umount", "x:"},
                                 {installed, "x:"},
                                 {"/usr/bin/filedisk"},
                                 {"x-terminal-emulator"}}));
    // A program run to its end is found the same way, and its verdict comes back.
    runner->status = [](const Argv&) { return 1; };
    runner->errors = [](const Argv&) { return std::string("filedisk: x: is not mounted\n"); };
    const ProgramOutcome outcome = platform->runProgram("filedisk", {"/umount", "x:"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errors, "filedisk: x: is not mounted\n");
    EXPECT_EQ(runner->ran,
              (std::vector<Argv>{{(temp / "bin/filedisk").string(), "/umount", "x:"}}));
    // runProgram with an empty name reports exit status -1 and runs nothing.
    EXPECT_EQ(platform->runProgram("", {}).exitStatus, -1);
}

// A root process started for a user runs the desktop's programs (the document browser, the file
// manager, the disk check's terminal window) as that user; the tools that need root stay root's.
TEST_F(LinuxSystem, DesktopProgramsRunAsTheUserTheProgramWorksFor) {
    // There is no self/exe link under proc here, so explorer keeps its bare name below.
    LinuxPlatformOptions options;
    options.proc = temp.path().string();
    options.settingsFile = (temp / "registry.ini").string();
    options.runner = runner;
    options.invokingUser = InvokingUser{4321, 4321, "someone", "/home/someone"};
    auto platform = makeLinuxPlatform(options);
    EXPECT_TRUE(platform->openDocument("/opt/sectorama/help/hlp_img.htm"));
    EXPECT_TRUE(platform->startProgram("explorer", {"x:"}));
    EXPECT_TRUE(platform->startProgram("x-terminal-emulator", {"-e", "/opt/runchk", "c: "}));
    EXPECT_TRUE(platform->startProgram("filedisk", {"/mount", "0", "/images/c.RAWC", "f:"}));
    EXPECT_TRUE(platform->startProgram("/opt/runchk", {"c: "}));
    using UserStart = RecordingRunner::UserStart;
    // Only the desktop programs are started as uid 4321. filedisk and /opt/runchk are started as
    // root, without a user.
    EXPECT_EQ(runner->startedAs, (std::vector<UserStart>{
                                     {{"xdg-open", "/opt/sectorama/help/hlp_img.htm"}, 4321},
                                     {{"explorer", "x:"}, 4321},
                                     {{"x-terminal-emulator", "-e", "/opt/runchk", "c: "}, 4321}}));
    EXPECT_EQ(runner->started,
              (std::vector<Argv>{{"filedisk", "/mount", "0", "/images/c.RAWC", "f:"},
                                 {"/opt/runchk", "c: "}}));
}

// The real child: its identity and environment, as it sees them, copied where the user may write.
TEST(LinuxSpawnRunner, AProgramStartedAsAUserHasDroppedRoot) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
    test::TempDir temp;
    const fs::path out = temp / "out";
    fs::create_directory(out);
    // nobody can only traverse the temp folder, and gets full rights on out, so the child's cp can
    // write there.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(out, fs::perms::all);
    const InvokingUser user{nobody->pw_uid, nobody->pw_gid, "nobody", "/"};
    // cp copies the child's own view of its status and environment into out.
    ASSERT_TRUE(makeSpawnRunner()->startAs(
        {"cp", "/proc/self/status", "/proc/self/environ", out.string()}, user));
    std::string status;
    std::string environment;
    // The start is detached, so the test polls for up to 500 × 10 ms = 5 s until the copied
    // environment shows LOGNAME=.
    for (int i = 0; i < 500 && environment.find("LOGNAME=") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = test::readText(out / "status");
        environment = test::readText(out / "environ");
    }
    const std::string uid = std::to_string(nobody->pw_uid);
    const std::string gid = std::to_string(nobody->pw_gid);
    // A status Uid line lists the real, effective, saved and filesystem ids. All four must be
    // nobody's.
    EXPECT_NE(status.find("\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("\nGid:\t" + gid + "\t" + gid + "\t" + gid + "\t" + gid + "\n"),
              std::string::npos)
        << status;
    EXPECT_EQ(status.find("\nGroups:\t0 "), std::string::npos) << "root's group kept";
    // environ entries are separated by NUL bytes. Matching an entry with a NUL on each side keeps
    // a longer variable that ends in the same text from matching.
    for (const char* entry : {"HOME=/", "USER=nobody", "LOGNAME=nobody"})
        EXPECT_NE(environment.find(std::string(1, '\0') + entry + '\0'), std::string::npos)
            << entry;
    // startAs fails for a program that cannot be executed.
    EXPECT_FALSE(makeSpawnRunner()->startAs({"/nonexistent/program"}, user));
}

TEST(LinuxSpawnRunner, RunsWithoutAShellAndReportsTheExitStatus) {
    auto runner = makeSpawnRunner();
    EXPECT_EQ(runner->run({"true"}), 0);
    EXPECT_EQ(runner->run({"false"}), 1);
    // Through a shell the blank would split the argument and `test` would fail.
    EXPECT_EQ(runner->run({"test", "a b;true", "=", "a b;true"}), 0);
    // A program that cannot be started, or an empty argument vector, gives -1 instead of an exit
    // status.
    EXPECT_EQ(runner->run({"/nonexistent/program"}), -1);
    EXPECT_EQ(runner->run({}), -1);
    EXPECT_TRUE(runner->start({"true"}));
    EXPECT_FALSE(runner->start({"/nonexistent/program"}));
}

// A tool run for its verdict: what it says on stderr comes back with its exit status, what it says
// on stdout does not.
TEST(LinuxSpawnRunner, ARunForErrorsKeepsTheErrorStreamAndTheExitStatus) {
    auto runner = makeSpawnRunner();
    const ProgramOutcome said =
        runner->runForErrors({"sh", "-c", "echo done; echo 'why not' >&2; echo more >&2; exit 3"});
    EXPECT_EQ(said.exitStatus, 3);
    EXPECT_EQ(said.errors, "why not\nmore\n");
    EXPECT_EQ(runner->runForErrors({"sh", "-c", "echo done"}).errors, "");
    EXPECT_TRUE(runner->runForErrors({"true"}).succeeded());
    // A program that cannot be started reports -1, the same as run does.
    EXPECT_EQ(runner->runForErrors({"/nonexistent/program"}).exitStatus, -1);
}

}  // namespace
}  // namespace sectorama
