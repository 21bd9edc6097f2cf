// SPDX-License-Identifier: GPL-3.0-or-later
// Runs sectorama-cli: in this process (runCli with string streams), or as a child process whose
// stderr can be watched while it runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sectorama::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// In this process; stdin is not read (questions need --yes).
CliRun cli(const std::vector<std::string>& args);
// The same with Ctrl-C already pressed: the run's first look for it finds it.
CliRun cliInterrupted(const std::vector<std::string>& args);

// The built sectorama-cli as a child with stdin empty, stdout discarded and stderr piped.
class CliProcess {
  public:
    explicit CliProcess(const std::vector<std::string>& args);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads stderr until it holds `text` (true) or the child closes it (false).
    bool waitFor(const std::string& text);
    void signal(int number);
    // Reads the rest of stderr and waits; the exit status, or -1 when it did not exit normally.
    int finish();
    const std::string& err() const { return err_; }

  private:
    bool readSome();

    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string err_;
};

}  // namespace sectorama::test
