// SPDX-License-Identifier: GPL-3.0-or-later
// faildisk: a disk whose chosen byte ranges fail to read, slowly, as a dying drive's do. It serves
// one file, `disk`, whose bytes are an image file's; a loop device over that file is a block
// device whose bad sectors fail with EIO in the kernel. Test support only.
//
//   faildisk [options] IMAGE MOUNTPOINT
//     --bad START:END     bytes START..END-1 fail to read (repeatable); a read that overlaps any
//                         bad byte fails whole, with EIO and no data
//     --delay-ms N        a failing read waits N ms before it fails (default 0)
//     --good-delay-ms N   a good read waits N ms before it returns (default 0)
//     --log FILE          one line per request served, written as it completes:
//                           read|write OFFSET SIZE ok|failed
//                         FILE must not exist yet (created O_EXCL)
//     --heal-on-write     a write that covers a whole sector takes it out of the bad set, as a
//                         drive that reallocated it; without it a written bad sector stays bad
//     --sector N          the sector size healing works in (default 512)
//     --fsync-erofs       every fsync of the file fails with EROFS, as ext4's do once it has
//                         aborted its journal after an I/O error
//
// Writes always go into the image. The file is opened with direct_io, so every read of it (and
// of a loop device over it) reaches this daemon with its exact offset and size and nothing is
// served from its page cache. It runs single-threaded in the foreground and ends with exit code
// 0 when unmounted or sent SIGTERM / SIGINT.
#define FUSE_USE_VERSION 31

#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bad_ranges.h"
#include "options.h"

namespace faildisk {

namespace {

constexpr const char* kDiskPath = "/disk";

struct State {
    Options options;
    BadRanges bad;
    int image = -1;
    int log = -1;
};

State& state() {
    return *static_cast<State*>(fuse_get_context()->private_data);
}

// One write(2) per line: a line is whole in the file even when the daemon is killed next.
void logRequest(const char* kind, off_t offset, std::size_t size, bool ok) {
    if (state().log < 0) return;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %jd %zu %s\n", kind,
                                static_cast<intmax_t>(offset), size, ok ? "ok" : "failed");
    if (n > 0 && ::write(state().log, line, static_cast<std::size_t>(n)) < 0) {
        // A lost log line would make counts wrong without a sign: say so where it is seen.
        std::perror("faildisk: log");
    }
}

void pause(uint32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int getattr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
    struct stat image {};
    if (::fstat(state().image, &image) != 0) return -errno;
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = image.st_size;
    st->st_blocks = image.st_blocks;
    st->st_mtim = image.st_mtim;
    return 0;
}

int readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    for (const char* name : {".", "..", kDiskPath + 1}) fill(buf, name, nullptr, 0, {});
    return 0;
}

int open(const char* path, fuse_file_info* fi) {
    if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
    fi->direct_io = 1;
    fi->keep_cache = 0;
    return 0;
}

// Repeats `call(done)` (a pread or pwrite of the rest) until all `size` bytes have moved or the
// image ends; the bytes moved, or -errno.
template <typename Call>
int whole(std::size_t size, Call call) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = call(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -errno;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int>(done);
}

int read(const char*, char* buf, std::size_t size, off_t offset, fuse_file_info*) {
    State& s = state();
    const auto begin = static_cast<uint64_t>(offset);
    if (s.bad.overlaps(begin, begin + size)) {
        pause(s.options.failDelayMs);
        logRequest("read", offset, size, false);
        return -EIO;
    }
    pause(s.options.goodDelayMs);
    const int result = whole(size, [&](std::size_t done) {
        return ::pread(s.image, buf + done, size - done, offset + static_cast<off_t>(done));
    });
    logRequest("read", offset, size, result >= 0);
    return result;
}

int write(const char*, const char* buf, std::size_t size, off_t offset, fuse_file_info*) {
    State& s = state();
    const int result = whole(size, [&](std::size_t done) {
        return ::pwrite(s.image, buf + done, size - done, offset + static_cast<off_t>(done));
    });
    if (result > 0 && s.options.healOnWrite) {
        const uint64_t sector = s.options.sectorSize;
        const auto begin = static_cast<uint64_t>(offset);
        const uint64_t end = begin + static_cast<uint64_t>(result);
        s.bad.remove((begin + sector - 1) / sector * sector, end / sector * sector);
    }
    logRequest("write", offset, size, result >= 0);
    return result;
}

int fsync(const char*, int, fuse_file_info*) {
    if (state().options.fsyncErofs) return -EROFS;
    return ::fdatasync(state().image) == 0 ? 0 : -errno;
}

void* init(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
    config->kernel_cache = 0;
    return fuse_get_context()->private_data;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.getattr = getattr;
    ops.readdir = readdir;
    ops.open = open;
    ops.read = read;
    ops.write = write;
    ops.fsync = fsync;
    ops.init = init;
    return ops;
}

// Serves until unmounted or signalled; the exit code.
int serve(State& s) {
    const fuse_operations ops = operations();
    char program[] = "faildisk";
    char optionFlag[] = "-o";
    char mountOptions[] = "fsname=faildisk,subtype=faildisk";
    char* argv[] = {program, optionFlag, mountOptions, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, argv);
    fuse* f = fuse_new(&args, &ops, sizeof ops, &s);
    fuse_opt_free_args(&args);  // fuse_new may have copied them into an allocated list
    if (f == nullptr) return 1;
    int code = 1;
    if (fuse_mount(f, s.options.mountPoint.c_str()) == 0) {
        if (fuse_set_signal_handlers(fuse_get_session(f)) == 0) {
            // Negative: an error; positive: the signal that ended it, a clean end.
            code = fuse_loop(f) < 0 ? 1 : 0;
            fuse_remove_signal_handlers(fuse_get_session(f));
        }
        fuse_unmount(f);
    }
    fuse_destroy(f);
    return code;
}

}  // namespace

int run(const Options& options) {
    State s{options, {}, -1, -1};
    for (const Range& range : options.bad) s.bad.add(range.begin, range.end);
    s.image = ::open(options.image.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (s.image < 0) {
        std::perror(("faildisk: " + options.image).c_str());
        return 1;
    }
    if (!options.log.empty()) {
        s.log = ::open(options.log.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (s.log < 0) {
            std::perror(("faildisk: " + options.log).c_str());
            ::close(s.image);
            return 1;
        }
    }
    const int code = serve(s);
    ::close(s.image);
    if (s.log >= 0) ::close(s.log);
    return code;
}

}  // namespace faildisk

int main(int argc, char** argv) {
    std::string error;
    const auto options = faildisk::parseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr,
                     "faildisk: %s\nusage: faildisk [--bad START:END]... [--delay-ms N] "
                     "[--good-delay-ms N] [--log FILE] [--heal-on-write] [--sector N] "
                     "IMAGE MOUNTPOINT\n",
                     error.c_str());
        return 2;
    }
    return faildisk::run(*options);
}
