// SPDX-License-Identifier: GPL-3.0-or-later
// An image file's SHA-256, kept beside it as FILE.sha256, and the check of an image against it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rescue/sha256.h"
#include "views/operation_view.h"

namespace sectorama {

// "FILE.sha256".
std::string checksumPathOf(std::string_view imagePath);
// The name the checksum file gives the image: its last path component.
std::string imageFileName(std::string_view imagePath);

struct ImageHash {
    std::optional<Sha256Digest> digest;
    bool aborted = false;
    std::string problem;  // why there is no digest
};

// Reads the whole image file and hashes it. Progress goes to the view in 32 KiB blocks, and the
// view's abort request stops the reading.
ImageHash hashImageFile(Platform& platform, const std::string& imagePath, OperationView& view);

// What FILE.sha256 holds for the image with this digest: its one line.
std::string imageChecksumText(std::string_view imagePath, const Sha256Digest& digest);

// Writes FILE.sha256 for the image with this digest. nullopt when done, else why not.
std::optional<std::string> writeImageChecksum(Platform& platform, const std::string& imagePath,
                                              const Sha256Digest& digest);

// The digest FILE.sha256 records for the image; nullopt when there is no usable one.
std::optional<Sha256Digest> recordedImageDigest(Platform& platform, const std::string& imagePath);

// Finishes a hash that took the image's first `hashedBytes` with the rest of the file. nullopt
// when the file cannot be read to its end.
std::optional<Sha256Digest> finishImageHash(Platform& platform, const std::string& imagePath,
                                            Sha256& hash, uint64_t hashedBytes);

enum class VerifyOutcome { Match, Mismatch, NoChecksum, Unreadable, Aborted };

struct ImageVerification {
    VerifyOutcome outcome = VerifyOutcome::Unreadable;
    std::optional<Sha256Digest> expected;
    std::optional<Sha256Digest> actual;
    std::string problem;  // what went wrong, for every outcome but the first two
};

// The image against the digest its FILE.sha256 gives it: the line that names the image, or the
// only line when none does (a renamed pair).
ImageVerification verifyImage(Platform& platform, const std::string& imagePath,
                              OperationView& view);

}  // namespace sectorama
