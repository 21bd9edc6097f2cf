// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootrecords/copy_boot_record.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "bootrecords/sector_content.h"
#include "device/device_in_use.h"
#include "device/device_paths.h"
#include "device/disk_list.h"
#include "device/open_for_operation.h"
#include "device/open_modes.h"
#include "fsanalysis/boot_sector_decoders.h"
#include "rescue/file_beside.h"

namespace sectorama {

namespace {

constexpr std::size_t kRecordBytes = 512;
using Record = std::array<uint8_t, kRecordBytes>;

constexpr const char* kWriteAnyway = "\r\n\r\nPress OK to write it anyway.";
constexpr const char* kWrittenAsForced = "It is written all the same, as forced, to ";
constexpr const char* kTakesEffectLater =
    ": the new one takes effect after the disk is re-attached or the machine restarts.";

// The two ends of one copy, closed on every path. A backup is written to a new file beside the
// backup file's name, which takes that name when it is complete; `kept` is the file it replaces.
struct Ends {
    HandlePtr source;
    HandlePtr target;
    HandlePtr kept;
    void close() {
        closeField(source);
        closeField(target);
        closeField(kept);
    }
    ~Ends() { close(); }
};

constexpr std::size_t kTailBlockBytes = 64 * 1024;

// A backup replaces only the first 512 bytes of a longer file: the new file takes the rest of the
// old one. False when it could not be read or written.
bool keepTail(DeviceHandle& old, DeviceHandle& backup) {
    const std::optional<uint64_t> size = old.size();
    if (!size) return false;
    std::vector<uint8_t> block(kTailBlockBytes);
    for (uint64_t at = kRecordBytes; at < *size;) {
        const auto piece = static_cast<std::size_t>(std::min<uint64_t>(block.size(), *size - at));
        if (!old.seek(at) || old.read({block.data(), piece}) != piece || !backup.seek(at) ||
            backup.write({block.data(), piece}) != piece)
            return false;
        at += piece;
    }
    return true;
}

// The backup's ends: the file it replaces, when there is one (a link in its place is replaced, not
// followed), and the new file. A name that holds anything but a file is refused.
OpenResult openBackupTarget(Platform& platform, const BootRecordRequest& request,
                            FileBeside& backup, Ends& ends) {
    OpenResult old = openImageFile(platform, request.file, OpenMode::modeReplacedFile);
    if (!old.ok() && !old.error.notFound() && old.error.code != ELOOP) return old;
    ends.kept = std::move(old.handle);
    return backup.create();
}

bool hasRequiredValues(const BootRecordRequest& request) {
    if (bootRecordKind(request.kind).deviceMayBeEmpty && request.device.empty()) return false;
    return !request.file.empty() && request.action != BootRecordAction::None;
}

// The backup file must be a plain file whichever end it is: a path naming a device is refused.
OpenResult openEnd(Platform& platform, const BootRecordRequest& request,
                   const std::optional<DeviceIdentity>& device, bool deviceEnd, OpenMode mode) {
    if (!deviceEnd) return openImageFile(platform, request.file, mode);
    if (!device) return {nullptr, OsError{ENOENT}};
    return openDevice(platform, *device, mode);
}

// A file that is no record of the kind it replaces: refused, or with force written after a
// warning. False when the restore must stop.
bool recordMayBeWritten(Messages& messages, const BootRecordRequest& request,
                        const std::string& shown, const Record& record, uint64_t diskSectors) {
    const std::optional<std::string> wrong = notARecordOf(request.kind, record, diskSectors);
    if (!wrong) return true;
    const std::string text = "The file " + request.file + " holds " + *wrong + ".\r\n";
    if (!request.force) {
        messages.show(text + "Nothing was written to " + shown + ".", MsgIcon::Error);
        return false;
    }
    messages.show(text + kWrittenAsForced + shown + ".", MsgIcon::Warning);
    return true;
}

// A boot sector of one file system written onto a volume of another leaves the volume unusable:
// asked with Cancel as the default, or with force only warned about. False when declined.
bool fileSystemMayChange(Platform& platform, Messages& messages, const BootRecordRequest& request,
                         const std::string& shown, const Record& record) {
    const std::optional<VolumeKind> fileKind = volumeKindOf(sectorContent(record).fsName);
    const std::string volumeFs = volumeFsName(platform, shown);
    const std::optional<VolumeKind> volumeKind = volumeKindOf(volumeFs);
    if (!fileKind || volumeFs.empty() || volumeKind == fileKind) return true;
    const std::string fileName = kindLabel(*fileKind);
    const std::string volumeName = volumeKind ? kindLabel(*volumeKind) : volumeFs;
    const std::string text = "The file " + request.file + " holds the boot sector of " +
                             withArticle(fileName) + " volume, but " + shown + " is " +
                             withArticle(volumeName) + " volume.\r\nWritten there, it does not " +
                             "describe the file system on " + shown +
                             ", and the volume becomes unusable.";
    if (request.force) {
        messages.show(text + "\r\n" + kWrittenAsForced + shown + ".", MsgIcon::Warning);
        return true;
    }
    return messages.show(text + kWriteAnyway, MsgIcon::Warning, {},
                         MsgButtons::OkCancelDefaultCancel) == MsgAnswer::Ok;
}

// The checks between reading the file and writing the device; nullopt when the write may go on.
// A device in use is refused whatever the request says.
std::optional<BootRecordOutcome> restoreStop(Platform& platform, Messages& messages,
                                             const BootRecordRequest& request,
                                             const DeviceIdentity& device, DeviceHandle& target,
                                             const Record& record) {
    const BootRecordKindRow& row = bootRecordKind(request.kind);
    const std::string shown = row.onDisk ? device.path : driveOf(request.device);
    if (!mayWrite(platform, messages, target, device, shown)) return BootRecordOutcome::Refused;
    if (!recordMayBeWritten(messages, request, shown, record, row.onDisk ? device.sectorCount : 0))
        return BootRecordOutcome::Refused;
    if (!row.onDisk && !fileSystemMayChange(platform, messages, request, shown, record))
        return BootRecordOutcome::Declined;
    return std::nullopt;
}

// What the success message adds when the kernel could not take the new table at once.
std::string rereadNote(const TableReread& reread) {
    switch (reread.outcome) {
        case TableReread::Outcome::Done:
            return {};
        case TableReread::Outcome::Busy:
            return std::string(
                       "\r\n\r\nThe disk is in use, so the system keeps its old partition table") +
                   kTakesEffectLater;
        case TableReread::Outcome::Failed:
            return "\r\n\r\nThe system did not re-read the partition table (" + reread.reason +
                   ")" + kTakesEffectLater;
    }
    return {};
}

}  // namespace

bool closesWindow(BootRecordOutcome outcome) {
    return outcome == BootRecordOutcome::SourceNotOpened ||
           outcome == BootRecordOutcome::TargetNotOpened;
}

BootRecordOutcome copyBootRecord(Platform& platform, Messages& messages,
                                 const BootRecordRequest& request) {
    if (!hasRequiredValues(request)) {
        messages.show(kFillOutRequiredValues, MsgIcon::Information);
        return BootRecordOutcome::MissingValues;
    }
    const bool restore = request.action == BootRecordAction::Restore;
    const std::optional<DeviceIdentity> device =
        platform.identify(bootRecordDevicePath(request.kind, request.device));
    FileBeside backup(platform, request.file);
    Ends ends;
    OpenResult source = openEnd(platform, request, device, !restore, OpenMode::modeRead);
    if (!source.ok()) {
        messages.show(openFailureText(source, kErrorOpeningSource), MsgIcon::Error);
        return BootRecordOutcome::SourceNotOpened;
    }
    ends.source = std::move(source.handle);
    OpenResult target = restore ? openEnd(platform, request, device, true, OpenMode::modeCopyTarget)
                                : openBackupTarget(platform, request, backup, ends);
    if (!target.ok()) {
        messages.show(openFailureText(target, kErrorOpeningTarget), MsgIcon::Error);
        return BootRecordOutcome::TargetNotOpened;
    }
    ends.target = std::move(target.handle);

    Record record{};
    if (ends.source->read(record) < record.size()) {
        messages.show(kErrorReadingSource, MsgIcon::Error);
        return BootRecordOutcome::ReadFailed;
    }
    if (restore) {
        if (const auto stop =
                restoreStop(platform, messages, request, *device, *ends.target, record))
            return *stop;
    }
    if (ends.target->write(record) < record.size() ||
        (ends.kept && !keepTail(*ends.kept, *ends.target)) || !ends.target->flush()) {
        messages.show(kErrorWritingTarget, MsgIcon::Error);
        return BootRecordOutcome::WriteFailed;
    }
    // Closed first: this program's own handles on the disk must not keep the old table in force.
    ends.close();
    if (!restore && backup.putInPlace().code != 0) {
        messages.show(kErrorWritingTarget, MsgIcon::Error);
        return BootRecordOutcome::WriteFailed;
    }
    std::string done = kOperationCompleted;
    if (restore && bootRecordKind(request.kind).onDisk)
        done += rereadNote(platform.rereadPartitionTable(*device));
    messages.show(done, MsgIcon::Information);
    return BootRecordOutcome::Completed;
}

std::optional<std::vector<std::string>> bootRecordDisks(Platform& platform, Messages& messages) {
    std::vector<std::string> numbers;
    if (listDisks(platform, messages, [&](const std::string& n) { numbers.push_back(n); }) ==
        EnumerationOutcome::Fatal)
        return std::nullopt;
    return numbers;
}

}  // namespace sectorama
