// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/smart_query.h"

#include <array>
#include <string>
#include <utility>

#include "device/device_paths.h"
#include "device/open_modes.h"
#include "diagnostics/smart_commands.h"

namespace sectorama {

namespace {

// The legacy driver's one device, which reaches every disk when the platform is not of the NT
// family.
constexpr const char* kLegacySmartPath = R"(\\.\SMARTVSD)";

using DataReply = std::array<uint8_t, kSmartDataReplyBytes>;

// One data command; the reply is zeroed first so that a failed command leaves zeros.
SmartRead receive(Platform& platform, SmartTransport& transport, SmartCommand command,
                  int diskNumber, DataReply& reply, bool (*checksumOk)(std::span<const uint8_t>)) {
    // The reply is zeroed before the command, and again after a failure, so bytes the transport
    // wrote before failing are not kept.
    reply.fill(0);
    const SmartCommandBlock block = smartCommandBlock(command, diskNumber, platform.isNtPlatform());
    if (!transport.receiveData(block, reply)) {
        reply.fill(0);
        return SmartRead::Failed;
    }
    // The checksum covers only the sector after the reply header.
    return checksumOk(std::span(reply).subspan(kSmartReplyHeaderBytes)) ? SmartRead::Ok
                                                                        : SmartRead::BadChecksum;
}

// Decodes only when the read is Ok; otherwise the table stays value-initialized, which is what
// TableRead promises.
template <typename Table>
TableRead<Table> readTable(Platform& platform, SmartTransport& transport, SmartCommand command,
                           int diskNumber, Table (*decode)(std::span<const uint8_t>)) {
    DataReply reply{};
    TableRead<Table> result;
    result.read = receive(platform, transport, command, diskNumber, reply, smartChecksumOk);
    if (result.read == SmartRead::Ok)
        result.table = decode(std::span(reply).subspan(kSmartReplyHeaderBytes));
    return result;
}

// An NVMe drive's query: complete, its identity where an ATA drive's goes.
SmartQueryResult nvmeResult(NvmeQueryResult nvme) {
    SmartQueryResult result;
    result.end = SmartQueryEnd::Complete;
    if (nvme.identity) {
        result.identify.read = SmartRead::Ok;
        // The NVMe serial, model and firmware go into the ATA identity, and the three geometry
        // fields are set to 0.
        result.identify.identity = DriveIdentity{
            nvme.identity->serialNumber, nvme.identity->model, nvme.identity->firmware, 0, 0, 0};
    }
    result.nvme = std::move(nvme);
    return result;
}

}  // namespace

// On the NT family each disk is opened by its own path with modeSmart; elsewhere every disk goes
// through the one legacy device with modeSmartLegacy.
SmartOpenResult openSmart(Platform& platform, int diskNumber) {
    if (platform.isNtPlatform()) {
        return platform.openSmart(diskPath(std::to_string(diskNumber)),
                                  openModeRow(OpenMode::modeSmart).request);
    }
    return platform.openSmart(kLegacySmartPath, openModeRow(OpenMode::modeSmartLegacy).request);
}

bool smartVersion(SmartTransport& transport) {
    return transport.version();
}

bool smartEnable(Platform& platform, SmartTransport& transport, int diskNumber) {
    // The reply buffer holds only the header, since Enable returns no data.
    std::array<uint8_t, kSmartReplyHeaderBytes> reply{};
    const SmartCommandBlock block =
        smartCommandBlock(SmartCommand::Enable, diskNumber, platform.isNtPlatform());
    return transport.sendCommand(block, reply);
}

IdentifyRead smartIdentify(Platform& platform, SmartTransport& transport, int diskNumber) {
    DataReply reply{};
    IdentifyRead result;
    // Identify uses identifyChecksumOk, which also accepts a sector that carries no checksum
    // signature.
    result.read =
        receive(platform, transport, SmartCommand::Identify, diskNumber, reply, identifyChecksumOk);
    if (result.read == SmartRead::Ok) {
        result.identity = decodeIdentity(std::span(reply).subspan(kSmartReplyHeaderBytes));
    }
    return result;
}

TableRead<AttributeTable> smartReadData(Platform& platform, SmartTransport& transport,
                                        int diskNumber) {
    return readTable(platform, transport, SmartCommand::ReadData, diskNumber, decodeAttributes);
}

TableRead<ThresholdTable> smartReadThresholds(Platform& platform, SmartTransport& transport,
                                              int diskNumber) {
    return readTable(platform, transport, SmartCommand::ReadThresholds, diskNumber,
                     decodeThresholds);
}

SmartQueryResult smartQuery(Platform& platform, int diskNumber, SmartQueryScope scope) {
    // The NVMe query is tried only on the NT family; when it returns nullopt, the disk falls
    // through to the ATA steps.
    if (platform.isNtPlatform()) {
        const NvmeQueryScope nvmeScope = scope == SmartQueryScope::IdentityOnly
                                             ? NvmeQueryScope::IdentityOnly
                                             : NvmeQueryScope::Full;
        if (std::optional<NvmeQueryResult> nvme = nvmeQuery(platform, diskNumber, nvmeScope))
            return nvmeResult(std::move(*nvme));
    }
    SmartQueryResult result;
    SmartOpenResult opened = openSmart(platform, diskNumber);
    // `end` stays NotOpened, and the platform's error is passed on.
    if (!opened.ok()) {
        result.openError = opened.error;
        return result;
    }
    // The transport belongs to `opened` and is valid only while `opened` lives, which is until
    // this function returns.
    SmartTransport& transport = *opened.transport;
    if (!smartVersion(transport)) {
        result.end = SmartQueryEnd::NoVersion;
        return result;
    }
    // S.M.A.R.T. is never switched off again: a drive that had it off keeps it on.
    if (!smartEnable(platform, transport, diskNumber)) {
        // A refused Enable is reported as BridgePassesNothing when the transport says so, and as
        // NotEnabled otherwise.
        result.end = transport.bridgePassesNothing() ? SmartQueryEnd::BridgePassesNothing
                                                     : SmartQueryEnd::NotEnabled;
        return result;
    }
    // Set before the reads, so a failed Identify or table read still leaves the query Complete;
    // each read's own `read` field tells how it went.
    result.end = SmartQueryEnd::Complete;
    result.identify = smartIdentify(platform, transport, diskNumber);
    // IdentityOnly stops here, so attributes and thresholds keep their default of Failed with
    // empty tables.
    if (scope == SmartQueryScope::IdentityOnly) return result;
    result.attributes = smartReadData(platform, transport, diskNumber);
    result.thresholds = smartReadThresholds(platform, transport, diskNumber);
    return result;
}

}  // namespace sectorama
