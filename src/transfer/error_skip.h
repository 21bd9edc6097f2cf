// SPDX-License-Identifier: GPL-3.0-or-later
// How far a sweep over a failing disk skips after read errors, as a careful rescue does: the first
// error after good reads is looked at closely, the next ones in a row skip ahead further each time,
// so that a large bad area costs a few failed reads now and the good data behind it comes first.
#pragma once

#include <cstdint>

namespace sectorama {

class ErrorSkip {
  public:
    // minBytes: the first skip; the skip doubles with each further error in a row, up to maxBytes.
    ErrorSkip(int64_t minBytes, int64_t maxBytes);

    // A read succeeded: the run of errors ends and the skip shrinks back.
    void good();
    // A read failed. Returns how many bytes to leave for a later pass now: 0 for the first error
    // after good reads, then minBytes, twice that, ... up to maxBytes.
    int64_t failed();
    // True while the last read failed.
    bool inErrors() const { return errorsInRow_ > 0; }

  private:
    int64_t minBytes_;
    int64_t maxBytes_;
    int64_t nextBytes_;
    int64_t errorsInRow_ = 0;
};

// The largest skip for a source of `sourceBytes`: a hundredth of it, at most 1 GiB, at least
// `minBytes`, in whole multiples of `minBytes`.
int64_t largestSkipBytes(int64_t sourceBytes, int64_t minBytes);

}  // namespace sectorama
