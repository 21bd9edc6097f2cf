// SPDX-License-Identifier: GPL-3.0-or-later
// The boot.ini of one Windows XP installation on the first partition, where the boot entry tests
// start from.
#pragma once

namespace sectorama::test {

inline constexpr const char* kXpBootIni =
    "[boot loader]\r\n"
    "timeout=30\r\n"
    "default=multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS\r\n"
    "[operating systems]\r\n"
    "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"Microsoft Windows XP Professional\" "
    "/fastdetect\r\n";

}  // namespace sectorama::test
