// SPDX-License-Identifier: GPL-3.0-or-later
#include "attach.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>
#include <variant>
#include <vector>

#include "checksum_aside.h"
#include "image_file.h"
#include "image_loops.h"
#include "loop_attach.h"
#include "mount_command.h"
#include "mount_record.h"
#include "platform/common/run_and_wait.h"
#include "platform/common/tool_packages.h"

namespace filedisk {

namespace fs = std::filesystem;
using sectorama::runAndWait;

namespace {

// One filedisk at a time changes the letters: held while a mount or unmount runs.
class StateLock {
  public:
    explicit StateLock(const fs::path& state) {
        fd_ = ::open((state / ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StateLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

  private:
    int fd_ = -1;
};

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The loop device's backing file now, from sysfs; empty when it has none (detached).
std::string backingFile(const std::string& loopDevice) {
    std::ifstream in("/sys/block/" + fs::path(loopDevice).filename().string() +
                     "/loop/backing_file");
    std::string file;
    std::getline(in, file);
    return file;
}

// Whether the loop device still holds `image` (which may have been deleted meanwhile).
bool holds(const std::string& loopDevice, const fs::path& image) {
    const std::string backing = backingFile(loopDevice);
    return backing == image.string() || backing == image.string() + " (deleted)";
}

// A loop device still held by a FUSE daemon that is ending goes when the daemon lets go of it.
bool waitDetached(const std::string& loopDevice, const fs::path& image) {
    for (int i = 0; i < 200; ++i) {
        if (!holds(loopDevice, image)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void detach(const std::string& loopDevice) {
    runAndWait({"losetup", "-d", loopDevice});
}

std::string letterText(char letter) {
    return std::string(1, letter) + ":";
}

// The letter may take a new image: no record, nothing mounted on its folder, which is a folder.
std::string letterInUse(const Places& places, char letter) {
    if (const auto record = readRecord(places.record(letter)))
        return letterText(letter) + " is in use: it holds " + record->image.string() + " (" +
               record->loopDevice + "). Unmount it first: filedisk /umount " + letterText(letter);
    const fs::path dir = places.mountPoint(letter);
    if (isMountPoint(dir))
        return letterText(letter) + " is in use: something else is mounted on " + dir.string();
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return letterText(letter) + " is in use: " + dir.string() + " is not a folder";
    return {};
}

// The letter whose record names the loop device, if filedisk attached it.
std::optional<char> letterOfLoop(const Places& places, const std::string& loopDevice) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::optional<MountRecord> record = readRecord(places.record(letter));
        if (record && record->loopDevice == loopDevice) return letter;
    }
    return std::nullopt;
}

// Why the image may not be attached now: a loop device holds it already and one of the two
// attachments could write (two writers overwrite each other's changes; a writer changes the file
// system under a reader). Empty when it may.
std::string attachedAlready(const Places& places, const OpenedImage& image, bool readOnly) {
    const std::vector<LoopHolding> loops = loopsHolding(image.name, image.st);
    const bool writer =
        std::any_of(loops.begin(), loops.end(), [](const LoopHolding& l) { return !l.readOnly; });
    if (loops.empty() || (readOnly && !writer)) return {};
    std::string held;
    for (const LoopHolding& loop : loops) {
        if (!held.empty()) held += ", ";
        held += loop.loopDevice + (loop.readOnly ? " read-only" : " read/write");
        if (const std::optional<char> letter = letterOfLoop(places, loop.loopDevice))
            held += " as " + letterText(*letter);
    }
    return image.name.string() + " is attached already (" + held +
           "); an image is attached twice only when neither attachment writes to it";
}

// Mounts the attached loop device on the letter's folder and records the letter. On any failure
// the mount, the loop device and a folder made for it are undone, and the reason returned.
std::string mountAndRecord(const Places& places, const MountRequest& request, const fs::path& image,
                           bool readOnly, const std::optional<FileStamp>& stamp,
                           const std::string& loop, const MountCommand& command) {
    const fs::path dir = places.mountPoint(request.letter);
    std::error_code ec;
    const bool madeDir = fs::create_directories(dir, ec);
    const sectorama::ProgramResult mounted = runAndWait(command.argv);
    std::string problem;
    if (mounted.exitCode != 0 || !isMountPoint(dir)) {
        problem = image.string() + " could not be mounted on " + dir.string() + " with " +
                  command.driver + ": " +
                  (!mounted.started ? sectorama::toolNotStartedText(command.argv.front())
                                    : trimmed(mounted.output));
    } else if (!writeRecord(places.record(request.letter), {request.deviceNumber, image, loop, dir,
                                                            command.driver, readOnly, stamp})) {
        problem = "the record of " + letterText(request.letter) + " could not be written to " +
                  places.state.string() + ", so it was not left mounted";
    }
    if (problem.empty()) return {};
    if (isMountPoint(dir)) runAndWait({"umount", dir.string()});
    detach(loop);
    if (madeDir) fs::remove(dir, ec);
    return problem;
}

}  // namespace

int mountImage(const Places& places, const Caller& caller, const MountRequest& request,
               std::ostream& out, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(places.state, ec);
    StateLock lock(places.state);
    if (const std::string inUse = letterInUse(places, request.letter); !inUse.empty()) {
        err << "filedisk: " << inUse << '\n';
        return kFailed;
    }
    // Made absolute by its text alone: the name given must be the image itself, not a link to it.
    auto opened = openImage(caller, fs::absolute(request.image, ec), request.readWrite);
    if (const auto* reason = std::get_if<std::string>(&opened)) {
        err << "filedisk: " << *reason << '\n';
        return kFailed;
    }
    OpenedImage& image = std::get<OpenedImage>(opened);
    const auto probed =
        probeImage(image.fd.get(), static_cast<uint64_t>(image.st.st_size), image.name.string());
    if (const auto* reason = std::get_if<std::string>(&probed)) {
        err << "filedisk: " << *reason << '\n';
        return kFailed;
    }
    const ImageFacts& facts = std::get<ImageFacts>(probed);
    // Writes past the end of a truncated image would fail, and the file is never changed in size.
    const bool readOnly = !image.writable || facts.truncated();
    if (readOnly && !keepReadOnly(image)) {
        err << "filedisk: " << image.name.string() << " could not be opened read-only\n";
        return kFailed;
    }
    if (const std::string attached = attachedAlready(places, image, readOnly); !attached.empty()) {
        err << "filedisk: " << attached << '\n';
        return kFailed;
    }
    // Taken before anything can write, to tell at /umount whether something did.
    const FileStamp stamp = stampOf(image.st);
    const LoopAttachment loop = attachLoop(image.fd.get(), image.name.string(), readOnly);
    if (loop.device.empty()) {
        err << "filedisk: " << loop.problem << '\n';
        return kFailed;
    }
    const fs::path dir = places.mountPoint(request.letter);
    const MountCommand command = mountCommand(facts.family, readOnly, caller, loop.device, dir);
    if (const std::string failed =
            mountAndRecord(places, request, image.name, readOnly, stamp, loop.device, command);
        !failed.empty()) {
        err << "filedisk: " << failed << '\n';
        return kFailed;
    }
    out << letterText(request.letter) << " is " << image.name.string() << " on " << dir.string()
        << " (" << facts.fsName << " through " << command.driver << ", " << loop.device << ", "
        << (facts.truncated()            ? "read-only: the image is shorter than its file system"
            : !request.readWrite         ? "read-only"
            : !image.notWritable.empty() ? "read-only: " + caller.name + " may not write the image"
                                         : "read/write")
        << ")\n";
    if (!image.notWritable.empty())
        err << "filedisk: warning: " << image.notWritable << ", so it is mounted read-only\n";
    if (!readOnly) warnOfChecksum(image.name, request.letter, err);
    return kOk;
}

int unmountImage(const Places& places, char letter, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(places.state, ec);
    StateLock lock(places.state);
    const std::optional<MountRecord> record = readRecord(places.record(letter));
    if (!record) {
        err << "filedisk: " << letterText(letter) << " is not mounted"
            << (isMountPoint(places.mountPoint(letter)) ? " by filedisk" : "") << '\n';
        return kFailed;
    }
    if (isMountPoint(record->mountPoint)) {
        const sectorama::ProgramResult unmounted =
            runAndWait({"umount", record->mountPoint.string()});
        if (unmounted.exitCode != 0) {
            err << "filedisk: " << letterText(letter)
                << " could not be unmounted: " << trimmed(unmounted.output) << '\n';
            return kFailed;
        }
    }
    // A loop device that no longer holds this image belongs to someone else now.
    std::string detached =
        " (" + record->loopDevice + " no longer held the image and was left alone)";
    bool stillHeld = false;
    if (holds(record->loopDevice, record->image)) {
        detach(record->loopDevice);
        stillHeld = !waitDetached(record->loopDevice, record->image);
        detached = stillHeld ? ", " + record->loopDevice +
                                   " is still held and goes when its last user lets go"
                             : ", " + record->loopDevice + " detached";
    }
    fs::remove(record->mountPoint, ec);
    fs::remove(places.record(letter), ec);
    out << letterText(letter) << " unmounted" << detached << '\n';
    setChecksumAside(*record, stillHeld, letter, out, err);
    return kOk;
}

}  // namespace filedisk
