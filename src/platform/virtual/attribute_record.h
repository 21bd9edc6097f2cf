// SPDX-License-Identifier: GPL-3.0-or-later
// The attributes of a virtual machine's files: read-only as the host file's mode, hidden and
// system in a small record beside the file (".NAME.attributes", holding the words "hidden" and
// "system"), which a host folder could not keep otherwise.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/types.h"

namespace sectorama {

FileAttributesResult recordedAttributes(const std::filesystem::path& file);
OsError recordAttributes(const std::filesystem::path& file, uint32_t attributes);

// Keeps the record with its file: dropped when the file is removed, moved when it is renamed
// (the file put in another's place brings its own attributes, as on Windows).
void forgetAttributes(const std::filesystem::path& file);
void moveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

std::filesystem::path attributeRecordOf(const std::filesystem::path& file);

}  // namespace sectorama
