// SPDX-License-Identifier: GPL-3.0-or-later
#include "rescue/image_checksum.h"

#include <algorithm>
#include <vector>

#include "device/open_modes.h"
#include "platform/common/device_path.h"
#include "rescue/checksum_file.h"
#include "rescue/small_text_file.h"

namespace sectorama {

namespace {

// Each read takes 1 MiB.
constexpr std::size_t kReadBytes = 1 << 20;
// Progress is counted in 32 KiB blocks.
constexpr uint64_t kProgressBlockBytes = 32768;
// A checksum file names a handful of files; anything longer is not one.
constexpr uint64_t kLongestChecksumFile = 1 << 20;

uint64_t blocksOf(uint64_t bytes) {
    // Rounds up: 100000 bytes are three whole blocks and 1696 bytes more, so 4 blocks.
    return bytes / kProgressBlockBytes + (bytes % kProgressBlockBytes != 0 ? 1 : 0);
}

// The digest the checksum file gives the image, or why there is none.
std::optional<Sha256Digest> expectedDigest(Platform& platform, const std::string& imagePath,
                                           ImageVerification& result) {
    const std::string path = checksumPathOf(imagePath);
    const TextFileRead read = readSmallTextFile(platform, path, kLongestChecksumFile);
    if (!read.text) {
        result.outcome = VerifyOutcome::NoChecksum;
        // A missing file gets its own wording; any other failure to read it passes on the reader's
        // text.
        result.problem = path + ": " + (read.notFound ? "no such checksum file" : read.problem);
        return std::nullopt;
    }
    const ChecksumFileParse parse = parseChecksumFile(*read.text);
    // The outcome is NoChecksum on every path, including a digest being found; verifyImage sets
    // the real outcome only after hashing.
    result.outcome = VerifyOutcome::NoChecksum;
    if (!parse.problem.empty()) {
        result.problem = path + ": line " + std::to_string(parse.line) + ": " + parse.problem;
        return std::nullopt;
    }
    const std::string name = imageFileName(imagePath);
    for (const ChecksumEntry& entry : parse.entries) {
        // The line that names the image exactly comes first.
        if (entry.fileName == name) return entry.digest;
    }
    // Failing that, a file with a single line still counts, for an image and checksum renamed
    // together.
    if (parse.entries.size() == 1) return parse.entries.front().digest;
    result.problem = path + ": no checksum for " + name;
    return std::nullopt;
}

}  // namespace

std::string checksumPathOf(std::string_view imagePath) {
    return std::string(imagePath) + ".sha256";
}

std::string imageFileName(std::string_view imagePath) {
    const ParsedPath parsed = parseDevicePath(imagePath);
    const bool parsedName =
        parsed.kind == ParsedPath::Kind::DriveFile || parsed.kind == ParsedPath::Kind::HostFile;
    // Only device paths parsed as a drive file or host file give their rest; any other path is
    // split as it stands.
    const std::string path = parsedName ? parsed.rest : std::string(imagePath);
    const std::size_t slash = path.rfind('/');
    // Only '/' ends a component, so a name after a backslash keeps the whole path.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ImageHash hashImageFile(Platform& platform, const std::string& imagePath, OperationView& view) {
    OpenResult opened = openImageFile(platform, imagePath, OpenMode::modeRead);
    if (!opened.ok()) {
        std::string reason = opened.problem;
        // The platform's own problem text wins; the error code's text is the fallback.
        if (reason.empty()) reason = platform.errorText(opened.error.code);
        return {std::nullopt, false, imagePath + ": cannot be opened: " + reason};
    }
    const std::optional<uint64_t> size = opened.handle->size();
    if (!size) return {std::nullopt, false, imagePath + ": its size cannot be read"};
    // The maximum is in 32 KiB blocks, the same unit setProgress gets below.
    view.setProgressMax(static_cast<int64_t>(blocksOf(*size)));
    Sha256 hash;
    std::vector<uint8_t> buffer(kReadBytes);
    for (uint64_t done = 0; done < *size;) {
        // The abort request is checked before each read, so it stops the reading within one 1 MiB
        // read.
        if (view.abortRequested()) return {std::nullopt, true, imagePath + ": aborted"};
        // The last read asks only for what is left, so the hash never goes past the size read at
        // the start.
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(kReadBytes, *size - done));
        const std::size_t got = opened.handle->read(std::span(buffer.data(), want));
        // Bytes from a short read are hashed and counted, so the message gives the offset where
        // reading stopped.
        if (got > 0) hash.update(std::span(buffer.data(), got));
        done += got;
        if (got < want) {
            return {std::nullopt, false,
                    imagePath + ": cannot be read at byte " + std::to_string(done)};
        }
        view.setProgress(static_cast<int64_t>(blocksOf(done)));
        view.pump();
    }
    opened.handle->close();
    std::optional<Sha256Digest> digest = hash.finish();
    if (!digest) return {std::nullopt, false, "the SHA-256 library failed"};
    return {digest, false, {}};
}

std::string imageChecksumText(std::string_view imagePath, const Sha256Digest& digest) {
    return checksumLine({digest, imageFileName(imagePath)});
}

std::optional<std::string> writeImageChecksum(Platform& platform, const std::string& imagePath,
                                              const Sha256Digest& digest) {
    return writeSmallTextFile(platform, checksumPathOf(imagePath),
                              imageChecksumText(imagePath, digest));
}

std::optional<Sha256Digest> recordedImageDigest(Platform& platform, const std::string& imagePath) {
    // Only the digest is used; the outcome and problem filled in on the way are thrown away.
    ImageVerification unused;
    return expectedDigest(platform, imagePath, unused);
}

std::optional<Sha256Digest> finishImageHash(Platform& platform, const std::string& imagePath,
                                            Sha256& hash, uint64_t hashedBytes) {
    OpenResult opened = openImageFile(platform, imagePath, OpenMode::modeRead);
    if (!opened.ok()) return std::nullopt;
    const std::optional<uint64_t> size = opened.handle->size();
    // The file must be at least as long as the part already hashed, and reading resumes at that
    // point.
    if (!size || *size < hashedBytes || !opened.handle->seek(hashedBytes)) return std::nullopt;
    std::vector<uint8_t> buffer(
        static_cast<std::size_t>(std::min<uint64_t>(kReadBytes, *size - hashedBytes)));
    for (uint64_t done = hashedBytes; done < *size;) {
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), *size - done));
        const std::size_t got = opened.handle->read(std::span(buffer.data(), want));
        // A short read or a failed update ends the hash with no digest.
        if (got != want || !hash.update(std::span(buffer.data(), got))) return std::nullopt;
        done += got;
    }
    return hash.finish();
}

ImageVerification verifyImage(Platform& platform, const std::string& imagePath,
                              OperationView& view) {
    ImageVerification result;
    // Without a recorded digest the image is never read.
    result.expected = expectedDigest(platform, imagePath, result);
    if (!result.expected) return result;
    ImageHash hash = hashImageFile(platform, imagePath, view);
    result.actual = hash.digest;
    if (!hash.digest) {
        // Hashing with no digest is either an abort, when the view asked for one, or a failure to
        // open, size or read the file.
        result.outcome = hash.aborted ? VerifyOutcome::Aborted : VerifyOutcome::Unreadable;
        result.problem = hash.problem;
        return result;
    }
    result.outcome =
        *hash.digest == *result.expected ? VerifyOutcome::Match : VerifyOutcome::Mismatch;
    return result;
}

}  // namespace sectorama
