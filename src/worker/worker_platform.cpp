// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/worker_platform.h"

#include "platform/common/device_path.h"
#include "worker/remote_device.h"

namespace sectorama {

using worker::askWorker;
using worker::DeviceAnswer;
using worker::DeviceOp;
using worker::DeviceRequest;

namespace {

// Serves the window's Platform calls that touch devices by asking the root worker through the
// shared connection with askWorker. Paths that name no volume or disk, and programs that
// rootToolName does not map, fall back to the window's own platform. Each call builds a
// DeviceRequest with deviceCall, fills identity, text, number, args or open as the operation
// needs, and reads the DeviceAnswer. No reply means the worker could not be asked, and the refusal
// text carries why. Opened devices come back as remote objects that hold the shared connection and
// the handle number the worker gave.
bool namesDevice(std::string_view path) {
    const ParsedPath::Kind kind = parseDevicePath(path).kind;
    return kind == ParsedPath::Kind::Volume || kind == ParsedPath::Kind::Disk;
}

// Requests about a device carry its identity rather than a path.
DeviceRequest aboutDevice(DeviceOp op, const DeviceIdentity& device) {
    DeviceRequest request = worker::deviceCall(op);
    request.identity = device;
    return request;
}

// The path, drive or tool name travels as the request's text.
DeviceRequest aboutText(DeviceOp op, std::string_view text) {
    return worker::deviceCall(op, 0, std::string(text));
}

}  // namespace

OpenResult WorkerPlatform::openRemote(DeviceRequest request) {
    DeviceAnswer answer = askWorker(*connection_, request);
    // A worker that cannot be asked reports EACCES, with its refusal as the text.
    if (!answer.reply) return {nullptr, {EACCES}, std::move(answer.refusal)};
    // The worker answered but could not open: its error code and text pass through unchanged.
    if (!answer.reply->ok) return {nullptr, {answer.reply->error}, std::move(answer.reply->text)};
    // The handle number is the worker's name for the open device; the RemoteHandle shares
    // ownership of the connection.
    return {std::make_unique<worker::RemoteHandle>(connection_, answer.reply->handle), {}};
}

OpenResult WorkerPlatform::open(std::string_view path, const OpenRequest& request) {
    // Files are opened as the user; only devices are the worker's.
    if (!namesDevice(path)) return local_.open(path, request);
    DeviceRequest call = aboutText(DeviceOp::Open, path);
    call.open = request;
    return openRemote(std::move(call));
}

OpenResult WorkerPlatform::openIdentified(const DeviceIdentity& device,
                                          const OpenRequest& request) {
    // The device is opened by identity rather than by path.
    DeviceRequest call = aboutDevice(DeviceOp::OpenIdentified, device);
    call.open = request;
    return openRemote(std::move(call));
}

std::vector<DriveEntry> WorkerPlatform::drives() {
    DeviceAnswer answer = askWorker(*connection_, worker::deviceCall(DeviceOp::Drives));
    // A worker that cannot be asked yields an empty drive list, the same as a system without
    // drives.
    return answer.reply ? std::move(answer.reply->drives) : std::vector<DriveEntry>{};
}

std::optional<DeviceIdentity> WorkerPlatform::identify(std::string_view path) {
    DeviceAnswer answer = askWorker(*connection_, aboutText(DeviceOp::Identify, path));
    // nullopt when the worker cannot be asked; otherwise the reply's identity as the worker gave
    // it.
    return answer.reply ? std::move(answer.reply->identity) : std::nullopt;
}

std::vector<std::string> WorkerPlatform::deviceUsers(const DeviceIdentity& device) {
    DeviceAnswer answer = askWorker(*connection_, aboutDevice(DeviceOp::DeviceUsers, device));
    // Unknown users count as users: nothing is written to a device nobody could vouch for.
    if (!answer.reply) return {answer.refusal};
    // An empty list means the worker found no users of the device.
    return std::move(answer.reply->texts);
}

bool WorkerPlatform::holdsFile(const DeviceIdentity& device, std::string_view path) {
    DeviceRequest call = aboutDevice(DeviceOp::HoldsFile, device);
    // The file path goes as text, alongside the device's identity.
    call.text = std::string(path);
    const DeviceAnswer answer = askWorker(*connection_, call);
    // False both when the worker cannot be asked and when it says the device does not hold the
    // file.
    return answer.reply && answer.reply->ok;
}

TableReread WorkerPlatform::rereadPartitionTable(const DeviceIdentity& disk) {
    DeviceAnswer answer = askWorker(*connection_, aboutDevice(DeviceOp::RereadTable, disk));
    if (!answer.reply) return {TableReread::Outcome::Failed, std::move(answer.refusal)};
    // The reread outcome travels as a number in the reply's error field.
    const int32_t outcome = answer.reply->error;
    // Only values 0 through Failed are cast. Example: -1, or one past Failed, gives Failed with a
    // fixed text instead of a value outside the enum.
    if (outcome < 0 || outcome > static_cast<int32_t>(TableReread::Outcome::Failed))
        return {TableReread::Outcome::Failed, "The disk worker's answer cannot be read."};
    return {static_cast<TableReread::Outcome>(outcome), std::move(answer.reply->text)};
}

std::string WorkerPlatform::volumeFsName(std::string_view drive) {
    DeviceAnswer answer = askWorker(*connection_, aboutText(DeviceOp::VolumeFsName, drive));
    // An empty name when the worker cannot be asked.
    return answer.reply ? std::move(answer.reply->text) : std::string();
}

uint64_t WorkerPlatform::totalClusters(std::string_view drive) {
    const DeviceAnswer answer = askWorker(*connection_, aboutText(DeviceOp::TotalClusters, drive));
    // 0 clusters when the worker cannot be asked.
    return answer.reply ? answer.reply->number : 0;
}

NtfsEnlargement WorkerPlatform::enlargeNtfs(const DeviceIdentity& volume, uint64_t sizeBytes) {
    DeviceRequest call = aboutDevice(DeviceOp::EnlargeNtfs, volume);
    // The new size in bytes travels in the request's number field.
    call.number = sizeBytes;
    DeviceAnswer answer = askWorker(*connection_, call);
    if (!answer.reply) return {false, std::move(answer.refusal)};
    return {answer.reply->ok, std::move(answer.reply->text)};
}

SmartOpenResult WorkerPlatform::openSmart(std::string_view path, const OpenRequest& request) {
    DeviceRequest call = aboutText(DeviceOp::OpenSmart, path);
    call.open = request;
    const DeviceAnswer answer = askWorker(*connection_, call);
    // Unlike open, this result carries no refusal text, only EACCES.
    if (!answer.reply) return {nullptr, {EACCES}};
    if (!answer.reply->ok) return {nullptr, {answer.reply->error}};
    return {std::make_unique<worker::RemoteSmart>(connection_, answer.reply->handle), {}};
}

NvmeOpenResult WorkerPlatform::openNvme(std::string_view path) {
    const DeviceAnswer answer = askWorker(*connection_, aboutText(DeviceOp::OpenNvme, path));
    if (!answer.reply) return {nullptr, {EACCES}};
    if (!answer.reply->ok) return {nullptr, {answer.reply->error}};
    return {std::make_unique<worker::RemoteNvme>(connection_, answer.reply->handle), {}};
}

bool WorkerPlatform::exitWindows(uint32_t flags) {
    DeviceRequest call = worker::deviceCall(DeviceOp::ExitWindows);
    // The flags pass to the worker unchanged in the number field.
    call.number = flags;
    const DeviceAnswer answer = askWorker(*connection_, call);
    return answer.reply && answer.reply->ok;
}

bool WorkerPlatform::startProgram(const std::string& program,
                                  const std::vector<std::string>& args) {
    const std::string tool = worker::rootToolName(program);
    // An empty tool name means the worker does not run this program, so the window starts it as
    // the user.
    if (tool.empty()) return local_.startProgram(program, args);
    DeviceRequest call = aboutText(DeviceOp::StartProgram, tool);
    call.args = args;
    const DeviceAnswer answer = askWorker(*connection_, call);
    return answer.reply && answer.reply->ok;
}

ProgramOutcome WorkerPlatform::runProgram(const std::string& program,
                                          const std::vector<std::string>& args) {
    const std::string tool = worker::rootToolName(program);
    if (tool.empty()) return local_.runProgram(program, args);
    DeviceRequest call = aboutText(DeviceOp::RunProgram, tool);
    call.args = args;
    DeviceAnswer answer = askWorker(*connection_, call);
    // -1 stands in for the exit status when the worker cannot be asked, and the refusal is the
    // text.
    if (!answer.reply) return {-1, std::move(answer.refusal)};
    // The program's status comes back in the reply's error field.
    return {answer.reply->error, std::move(answer.reply->text)};
}

}  // namespace sectorama
