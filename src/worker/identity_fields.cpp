// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker/identity_fields.h"

namespace sectorama::worker {

// The identity's fields go out in this order. getIdentity reads them back in the same order, and
// both requests and replies use this one layout.
void putIdentity(WireWriter& w, const DeviceIdentity& d) {
    w.string(d.path);
    w.string(d.device);
    w.boolean(d.wholeDisk);
    w.u64(d.deviceNumber);
    w.u64(d.firstSector);
    w.u64(d.sectorCount);
    w.string(d.medium);
    w.string(d.model);
    w.u64(d.offsetInDevice);
}

// This must mirror putIdentity field by field. A mismatch would shift every field read after the
// identity.
DeviceIdentity getIdentity(WireReader& r) {
    DeviceIdentity d;
    d.path = r.string();
    d.device = r.string();
    d.wholeDisk = r.boolean();
    d.deviceNumber = r.u64();
    d.firstSector = r.u64();
    d.sectorCount = r.u64();
    d.medium = r.string();
    d.model = r.string();
    d.offsetInDevice = r.u64();
    return d;
}

}  // namespace sectorama::worker
