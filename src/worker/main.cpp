// SPDX-License-Identifier: GPL-3.0-or-later
// sectorama-worker: the window's only way to the disks. Started by the window (through pkexec for
// the real system) with a socket as its stdin and stdout; it takes no options from its command line
// or its environment, only the messages on that socket.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "worker/fd_link.h"
#include "worker/worker_backend.h"
#include "worker/worker_session.h"

namespace {

bool isSocket(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc > 1 || !isSocket(0) || !isSocket(1)) {
        std::cerr << "sectorama-worker is started by sectorama, with a socket as its stdin and "
                     "stdout; it takes no arguments\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // The socket moves to descriptors of its own that the programs a run starts do not inherit;
    // stdout then goes to stderr, so nothing printed by the way can break a message.
    const int in = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || out < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(2, 1) < 0) {
        std::cerr << "sectorama-worker: cannot set up its descriptors\n";
        return 1;
    }
    ::close(devNull);
    sectorama::worker::FdLink link(in, out);
    sectorama::worker::WorkerSession session(link, sectorama::worker::makeWorkerBackend);
    session.serve();
    return 0;
}
