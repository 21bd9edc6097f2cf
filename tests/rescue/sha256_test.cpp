// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 and the .sha256 files: the standard test vectors, fed in any pieces and on another
// thread; checksum lines that sha256sum -c accepts, and sha256sum's own files read back.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/platform_factory.h"
#include "rescue/checksum_file.h"
#include "rescue/image_checksum.h"
#include "rescue/sha256.h"
#include "support/machine_builder.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;

// Views the characters of the text as bytes without copying them, so the span is only valid while
// the text it points into lives.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Finishes the hash and turns an empty result into "failed", which can never equal a 64-digit
// expected digest, so a failed finish shows up as a mismatch rather than a crash.
std::string hashHex(Sha256& hash) {
    const auto digest = hash.finish();
    return digest ? digestHex(*digest) : "failed";
}

// Every vector is fed in pieces of 1, 63, 64, 4097 and 1 MiB bytes: 63 and 4097 straddle the
// 64-byte block edge, 64 lands on it, and 1 MiB hands even the million-byte message over in one
// call.
TEST(Sha256, StandardVectorsInAnyPiecesOnAnotherThread) {
    const std::string million(1000000, 'a');
    struct Vector {
        std::string message;
        const char* digest;
    };
    const std::vector<Vector> vectors{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        // The loop variable is spelled out as std::size_t so that the shift in the last size is
        // done in that type.
        for (std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                  std::size_t{4097}, std::size_t{1} << 20}) {
            // Made here, fed and finished on a worker, read back after the join.
            Sha256 hash;
            // The worker captures the hash and the vector by reference; the test thread touches
            // neither until the join below, so only one thread uses the hash at a time.
            std::thread worker([&] {
                // substr clamps the last piece: "abc" in pieces of 63 is one update of 3 bytes.
                // The empty message makes no update at all, so that vector checks finishing a hash
                // that was never fed.
                for (std::size_t at = 0; at < v.message.size(); at += piece)
                    hash.update(bytesOf(std::string_view(v.message).substr(at, piece)));
            });
            worker.join();
            // finish runs here on the test thread after the join, so the state written by the
            // worker is read on another thread.
            EXPECT_EQ(hashHex(hash), v.digest)
                << v.message.size() << " bytes in pieces of " << piece;
        }
    }
    // A finished hash starts over; a moved one carries its state along.
    Sha256 hash;
    hash.update(bytesOf("ab"));
    // The moved-to hash already holds "ab", and "ab" plus "c" gives "abc", whose digest is
    // vectors[1].
    Sha256 moved = std::move(hash);
    moved.update(bytesOf("c"));
    EXPECT_EQ(hashHex(moved), vectors[1].digest);
    // A second finish on the same object, with no update in between, must give the empty-message
    // digest, which shows that finishing resets the state.
    EXPECT_EQ(hashHex(moved), vectors[0].digest);
}

TEST(Sha256, DigestText) {
    Sha256Digest digest{};
    // Each byte is i * 37 wrapped to 8 bits: 0, 37, 74 and 111 are 0x00, 0x25, 0x4a and 0x6f,
    // hence the expected first eight hex digits.
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<uint8_t>(i * 37);
    const std::string hex = digestHex(digest);
    EXPECT_EQ(hex.substr(0, 8), "00254a6f");
    EXPECT_EQ(digestFromHex(hex), digest);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(digestFromHex(upper), digest);
    // One digit short, one digit extra, a non-hex first digit and no text at all must each be
    // refused.
    for (const std::string& bad : {hex.substr(1), hex + "0", "g" + hex.substr(1), std::string()})
        EXPECT_FALSE(digestFromHex(bad)) << bad;
}

TEST(ChecksumFile, LinesAsSha256sumWritesThem) {
    Sha256Digest digest{};
    // Setting the first byte makes the hex begin with "ab", so a line that dropped or mangled the
    // digest could not pass.
    digest[0] = 0xAB;
    const std::string hex = digestHex(digest);
    // Plain names, blanks included, are written as they are. A name with a backslash, LF or CR
    // gets a leading backslash on the line, and those characters become \\, \n and \r.
    const std::vector<std::pair<std::string, std::string>> lines{
        {"c.RAWC", hex + "  c.RAWC\n"},
        {"with blanks.RAWT", hex + "  with blanks.RAWT\n"},
        {"back\\slash", "\\" + hex + "  back\\\\slash\n"},
        {"line\nfeed\rreturn", "\\" + hex + "  line\\nfeed\\rreturn\n"},
    };
    for (const auto& [name, line] : lines) {
        EXPECT_EQ(checksumLine({digest, name}), line);
        // Each written line must parse back to exactly the digest and name it was made from.
        const ChecksumFileParse parse = parseChecksumFile(line);
        ASSERT_EQ(parse.entries.size(), 1u) << parse.problem;
        EXPECT_EQ(parse.entries[0], (ChecksumEntry{digest, name}));
    }
}

TEST(ChecksumFile, RefusesWhatIsNoChecksumLine) {
    const std::string hex(64, 'a');
    const std::vector<std::pair<std::string, int64_t>> bad{
        {hex + " c.RAWC\n", 1},
        {hex.substr(1) + "  c.RAWC\n", 1},
        {"# comment\n\n" + hex + "  \n", 3},
        {"SHA256 (c.RAWC) = " + hex + "\n", 1},
        {"\\" + hex + "  a\\tb\n", 1},
        {"\\" + hex + "  a\\\n", 1},
    };
    for (const auto& [text, line] : bad) {
        const ChecksumFileParse parse = parseChecksumFile(text);
        EXPECT_FALSE(parse.problem.empty()) << text;
        EXPECT_EQ(parse.line, line) << text;
    }
}

// Every checksum file we write passes `sha256sum -c` run in the image's folder, and the files
// sha256sum writes (text and binary mode, escaped names) read back to its digests.
TEST(ChecksumFile, Sha256sumAgrees) {
    // The test needs both tools: env to run sha256sum inside the image folder, and sha256sum to
    // check and write the files.
    if (!test::haveTool("sha256sum") || !test::haveTool("env"))
        GTEST_SKIP() << "sha256sum (coreutils) is not installed";
    test::TempDir dir;
    test::MachineBuilder(dir.path()).write();
    auto platform = makePlatform(dir.path().string()).platform;
    ASSERT_TRUE(platform);
    // The names test blanks, escaped backslash and line breaks, non-ASCII UTF-8, and a leading
    // dash that sha256sum would otherwise read as an option.
    const std::vector<std::string> names{"c.RAWC",           "with blanks.RAWT",
                                         "back\\slash.RAWC", "line\nfeed\rreturn.RAWC",
                                         "Größe.RAWC",       "-dash.RAWC"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path image = dir / names[i];
        // Image i holds 1000 + 777·i bytes of value i, so every image has a different size and
        // content: 1000, 1777, 2554 and so on.
        std::ofstream(image, std::ios::binary) << std::string(1000 + i * 777, static_cast<char>(i));
        Sha256 hash;
        // The expected digest is taken from the file as read back from disk, the same bytes
        // sha256sum will hash.
        const std::string content = test::readText(image);
        hash.update(bytesOf(content));
        const auto digest = hash.finish();
        ASSERT_TRUE(digest);
        ASSERT_EQ(writeImageChecksum(*platform, image.string(), *digest), std::nullopt);
        const fs::path sums = dir / (names[i] + ".sha256");
        // env -C runs sha256sum in the folder so that the bare name in the .sha256 file resolves.
        // --strict makes any improperly formatted line a failure.
        const test::ToolResult check = test::runTool(
            {"env", "-C", dir.path().string(), "sha256sum", "--strict", "-c", sums.string()});
        EXPECT_EQ(check.exitCode, 0) << names[i] << ": " << check.output;

        // -t writes text mode and -b binary mode, which marks the name with '*', so the parser
        // must accept both forms.
        for (const char* mode : {"-t", "-b"}) {
            const test::ToolResult theirs = test::runTool(
                {"env", "-C", dir.path().string(), "sha256sum", mode, "--", names[i]});
            ASSERT_EQ(theirs.exitCode, 0) << theirs.output;
            const ChecksumFileParse parse = parseChecksumFile(theirs.output);
            ASSERT_EQ(parse.entries.size(), 1u) << theirs.output << parse.problem;
            EXPECT_EQ(parse.entries[0], (ChecksumEntry{*digest, names[i]})) << theirs.output;
        }
    }
}

}  // namespace
}  // namespace sectorama
