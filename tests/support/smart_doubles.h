// SPDX-License-Identifier: GPL-3.0-or-later
// Doubles for the S.M.A.R.T. channel: a scripted channel that records every call, which
// ForwardingPlatform's onOpenSmart can hand out, and a channel whose commands hang until the test
// lets them go.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/forwarding_platform.h"
#include "support/gate.h"

namespace sectorama::test {

struct SmartCall {
    std::string kind;  // "version", "send", "receive"
    std::vector<uint8_t> block;
};

// What the scripted channel saw; shared with the test, so it outlives the channel.
struct SmartLog {
    std::vector<SmartCall> calls;
    bool closed = false;
    std::vector<std::string> kinds() const;
};

class ScriptedSmartTransport final : public SmartTransport {
  public:
    explicit ScriptedSmartTransport(std::shared_ptr<SmartLog> log) : log_(std::move(log)) {}
    ~ScriptedSmartTransport() override { log_->closed = true; }

    bool versionOk = true;
    bool enableOk = true;
    // Reply sectors by ATA command (0xEC) or S.M.A.R.T. subcommand (0xD0, 0xD1); a command without
    // one fails after scribbling over the reply, as a careless driver might.
    std::map<uint8_t, std::vector<uint8_t>> sectors;

    bool version() override;
    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override;
    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override;

  private:
    std::shared_ptr<SmartLog> log_;
};

// A channel whose every command first waits at `gate` (which stays open once released), then
// answers as `inner` does: a drive whose S.M.A.R.T. commands hang in the kernel.
class GatedSmartTransport final : public SmartTransport {
  public:
    GatedSmartTransport(std::unique_ptr<SmartTransport> inner, std::shared_ptr<Gate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate)) {}

    bool version() override;
    bool sendCommand(std::span<const uint8_t> block, std::span<uint8_t> reply) override;
    bool receiveData(std::span<const uint8_t> block, std::span<uint8_t> reply) override;

  private:
    std::unique_ptr<SmartTransport> inner_;
    std::shared_ptr<Gate> gate_;
};

// Makes `platform` hand out `inner`'s S.M.A.R.T. channels, those opened on `path` held at the
// gate the path is given. `inner` is not owned and outlives `platform`'s use.
void holdSmartChannels(ForwardingPlatform& platform, Platform& inner,
                       std::map<std::string, std::shared_ptr<Gate>> gates);

}  // namespace sectorama::test
