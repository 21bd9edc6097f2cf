// SPDX-License-Identifier: GPL-3.0-or-later
// A device identity as message fields: the runs' plans and the device calls carry it alike.
#pragma once

#include "platform/types.h"
#include "worker/wire.h"

namespace sectorama::worker {

void putIdentity(WireWriter& w, const DeviceIdentity& d);
DeviceIdentity getIdentity(WireReader& r);

}  // namespace sectorama::worker
