// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/smart_doubles.h"

#include <algorithm>

namespace sectorama::test {

// Just the kind of each call, in call order, so a test can compare a sequence of calls.
std::vector<std::string> SmartLog::kinds() const {
    std::vector<std::string> out;
    for (const SmartCall& call : calls) out.push_back(call.kind);
    return out;
}

bool ScriptedSmartTransport::version() {
    // Each call is logged before it is answered, so calls that fail are recorded too.
    log_->calls.push_back({"version", {}});
    return versionOk;
}

bool ScriptedSmartTransport::sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) {
    log_->calls.push_back({"send", {block.begin(), block.end()}});
    // The reply is zeroed whatever enableOk says; only the return value carries the scripted
    // result.
    std::fill(reply.begin(), reply.end(), uint8_t{0});
    return enableOk;
}

bool ScriptedSmartTransport::receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) {
    log_->calls.push_back({"receive", {block.begin(), block.end()}});
    // S.M.A.R.T. commands are keyed by their features subcommand and other commands by the command
    // byte, matching how the sectors map is keyed.
    const uint8_t key =
        block[kBlockCommand] == kAtaSmart ? block[kBlockFeatures] : block[kBlockCommand];
    const auto it = sectors.find(key);
    // With no scripted sector, or a buffer too small for header plus sector, the whole reply is
    // filled with 0x5A. A caller that reads it despite the false result then sees nonzero bytes.
    if (it == sectors.end() || reply.size() < kSmartDataReplyBytes) {
        std::fill(reply.begin(), reply.end(), uint8_t{0x5A});
        return false;
    }
    // The sector goes after the reply header; the header bytes keep whatever the caller put there.
    std::copy(it->second.begin(), it->second.end(), reply.begin() + kSmartReplyHeaderBytes);
    return true;
}

bool GatedSmartTransport::version() {
    // Every call blocks here until the gate is released, then passes straight through to the inner
    // channel.
    gate_->wait();
    return inner_->version();
}

bool GatedSmartTransport::sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) {
    gate_->wait();
    return inner_->sendCommand(block, reply);
}

bool GatedSmartTransport::receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) {
    gate_->wait();
    return inner_->receiveData(block, reply);
}

void holdSmartChannels(ForwardingPlatform& platform, Platform& inner,
                       std::map<std::string, std::shared_ptr<Gate>> gates) {
    // inner is captured by reference and the gates are moved in, so the map lives as long as the
    // hook.
    platform.onOpenSmart = [&inner, gates = std::move(gates)](std::string_view path,
                                                              const OpenRequest& request) {
        SmartOpenResult opened = inner.openSmart(path, request);
        // The path is copied into a std::string because the map is keyed by std::string.
        const auto gate = gates.find(std::string(path));
        // Only a successful open on a gated path is wrapped. Failed opens and other paths come
        // back exactly as inner gave them.
        if (opened.ok() && gate != gates.end())
            opened.transport =
                std::make_unique<GatedSmartTransport>(std::move(opened.transport), gate->second);
        return opened;
    };
}

}  // namespace sectorama::test
