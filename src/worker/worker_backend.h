// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's system, as its Hello asks: the real disks, or a virtual machine's folder when the
// worker may work there.
#pragma once

#include "worker/worker_session.h"

namespace sectorama::worker {

WorkerBackend makeWorkerBackend(const Hello& hello);

}  // namespace sectorama::worker
