// SPDX-License-Identifier: GPL-3.0-or-later
// The NTFS walker against ntfs-3g on a real volume: sectors in the data of some files, in the MFT
// records of others and in a folder's index blocks are overwritten with the imager's filler in a
// copy of the image, and the files that a read-only mount of the copy shows changed or unreadable
// (against a mount of the original) must be exactly the files the report names.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "damage/ntfs_image.h"
#include "platform/volume/le_fields.h"
#include "support/temp_dir.h"

namespace sectorama {
namespace {

namespace fs = std::filesystem;
using test::contentOf;

constexpr int64_t kImageBytes = 48 * 1024 * 1024;
const std::string kForeignName = "Überlänge_日本語_ëñ_" + std::string(120, 'x') + ".bin";
const std::string kLeaf = "deep/a/b/c/d/e/f/g/h/leaf.bin";
constexpr int kLinks = 120;
// A named data stream, which ntfs-3g shows as an extended attribute.
const std::string kStreamFile = "docs/small_10.txt";
constexpr const char* kStreamName = "notes";
constexpr std::size_t kStreamBytes = 10000;

// What the volume holds: every file by its path, with its size.
std::map<std::string, std::size_t> volumeFiles() {
    std::map<std::string, std::size_t> files;
    for (int i = 0; i < 20; ++i) files["docs/small_" + std::to_string(10 + i) + ".txt"] = 200;
    for (int i = 0; i < 60; i += 2) files["data/file_" + std::to_string(100 + i) + ".bin"] = 16384;
    for (int i = 0; i < 6; ++i) files["data/big_" + std::to_string(i) + ".bin"] = 200 * 1024;
    files[kLeaf] = 8192;
    files["names/" + kForeignName] = 3000;
    for (int i = 0; i < 300; ++i) files["many/entry_" + std::to_string(1000 + i)] = 20;
    files["links/target.bin"] = 12288;
    files["tail.bin"] = 5000;
    return files;
}

void put(const fs::path& root, const std::string& name, std::size_t size) {
    fs::create_directories((root / name).parent_path());
    test::writeFile(root / name, contentOf(name, size));
}

// Fills the volume: the 16 KiB files are written, every other one deleted, then the big files
// fill the holes in fragments; the hard links give the target an attribute list.
void fillVolume(const fs::path& root) {
    for (int i = 0; i < 60; ++i) put(root, "data/file_" + std::to_string(100 + i) + ".bin", 16384);
    for (int i = 1; i < 60; i += 2)
        fs::remove(root / ("data/file_" + std::to_string(100 + i) + ".bin"));
    for (const auto& [name, size] : volumeFiles()) {
        if (!fs::exists(root / name)) put(root, name, size);
    }
    const auto notes = contentOf(kStreamName, kStreamBytes);
    ::setxattr((root / kStreamFile).c_str(), (std::string("user.") + kStreamName).c_str(),
               notes.data(), notes.size(), 0);
    for (int i = 0; i < kLinks; ++i) {
        fs::create_hard_link(root / "links/target.bin", root / ("links/link_" + std::to_string(i) +
                                                                "_" + std::string(60, 'y')));
    }
}

struct Volume {
    test::TempDir dir;
    fs::path image;
    std::string skip;
};

class NtfsTruth : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        volume_ = std::make_unique<Volume>();
        volume_->skip = test::missingNtfsTools();
        if (!volume_->skip.empty()) return;
        volume_->image = volume_->dir / "original.img";
        volume_->skip = test::makeNtfsImage(volume_->image, kImageBytes);
        if (volume_->skip.empty())
            volume_->skip = test::fillNtfsImage(volume_->image, volume_->dir / "fill", fillVolume);
    }
    static void TearDownTestSuite() { volume_.reset(); }
    void SetUp() override {
        if (!volume_->skip.empty()) GTEST_SKIP() << volume_->skip;
    }
    static inline std::unique_ptr<Volume> volume_;
};

// The 512 bytes at `offset` of file `name` on the image.
// (`size`: of a stream that is no file of volumeFiles.)
ByteRange dataSector(const std::vector<uint8_t>& image, const std::string& name, std::size_t offset,
                     std::size_t size = 0) {
    const auto content = contentOf(name, size == 0 ? volumeFiles().at(name) : size);
    const auto wanted = std::span(content).subspan(offset, 512);
    const auto at = test::findBlocks(image, 512, 512, [&](std::span<const uint8_t> block) {
        return std::equal(block.begin(), block.end(), wanted.begin());
    });
    EXPECT_EQ(at.size(), 1u) << name;
    return at.empty() ? ByteRange{} : ByteRange{at[0], at[0] + 512};
}

// The first sector of the MFT record of the file (not folder) whose name holds `name`.
ByteRange fileRecord(const std::vector<uint8_t>& image, const std::string& name) {
    const auto key = test::utf16Of(name);
    const auto at = test::findBlocks(image, 1024, 1024, [&](std::span<const uint8_t> record) {
        return std::memcmp(record.data(), "FILE", 4) == 0 && (record[22] & 2) == 0 &&
               test::contains(record, key);
    });
    EXPECT_EQ(at.size(), 1u) << name;
    return at.empty() ? ByteRange{} : ByteRange{at[0], at[0] + 512};
}

// The first sector of an index block that holds `name`.
ByteRange indexBlock(const std::vector<uint8_t>& image, const std::string& name) {
    const auto key = test::utf16Of(name);
    const auto at = test::findBlocks(image, 4096, 4096, [&](std::span<const uint8_t> block) {
        return std::memcmp(block.data(), "INDX", 4) == 0 && test::contains(block, key);
    });
    EXPECT_FALSE(at.empty()) << name;
    return at.empty() ? ByteRange{} : ByteRange{at[0], at[0] + 512};
}

struct MountView {
    std::map<std::string, uint64_t> inodes;  // the original's files by path, their MFT records
    std::set<std::string> affected;          // changed, unreadable or gone in the damaged copy
    std::set<std::string> changedFolders;    // folders whose listing differs
    std::set<std::string> unopenable;        // files the damaged copy cannot open
    bool streamChanged = false;              // the named stream reads differently
};

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

MountView compareMounts(const fs::path& original, const fs::path& damaged) {
    MountView view;
    for (auto it = fs::recursive_directory_iterator(original);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), original).string();
        if (it->is_directory()) {
            if (listing(it->path()) != listing(damaged / rel)) view.changedFolders.insert(rel);
            continue;
        }
        struct stat st {};
        ::stat(it->path().c_str(), &st);
        view.inodes[rel] = st.st_ino;
        if (test::readFile(it->path()) != test::readFile(damaged / rel)) view.affected.insert(rel);
        const int fd = ::open((damaged / rel).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) view.unopenable.insert(rel);
        if (fd >= 0) ::close(fd);
    }
    const auto stream = [](const fs::path& file) {
        std::vector<uint8_t> bytes(kStreamBytes * 2);
        const ssize_t got = ::getxattr(file.c_str(), (std::string("user.") + kStreamName).c_str(),
                                       bytes.data(), bytes.size());
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return bytes;
    };
    view.streamChanged = stream(original / kStreamFile) != stream(damaged / kStreamFile);
    return view;
}

TEST_F(NtfsTruth, TheReportNamesExactlyTheFilesAMountShowsDamaged) {
    const fs::path copy = volume_->dir / "damaged.img";
    fs::copy_file(volume_->image, copy, fs::copy_options::overwrite_existing);
    const auto image = test::readFile(volume_->image);

    // Data of fragmented, deep, hard-linked and non-ASCII files; the records of a resident file
    // and of a file named only by its folder's index root; one of the big folder's index blocks;
    // and the slack after the end of a file's data, which loses nothing.
    const auto tailData = dataSector(image, "tail.bin", 4096);
    const std::vector<ByteRange> bad{
        dataSector(image, "data/big_2.bin", 102400),
        dataSector(image, "data/file_112.bin", 8192),
        dataSector(image, "links/target.bin", 4096),
        dataSector(image, "names/" + kForeignName, 0),
        fileRecord(image, "small_17.txt"),
        fileRecord(image, "leaf.bin"),
        indexBlock(image, "entry_1150"),
        {tailData.begin + 1024, tailData.begin + 1536},
        dataSector(image, kStreamName, 4096, kStreamBytes),
    };
    // The hard links gave the target extension records (so an attribute list).
    EXPECT_FALSE(test::findBlocks(image, 1024, 1024, [](std::span<const uint8_t> record) {
                     return std::memcmp(record.data(), "FILE", 4) == 0 && (record[22] & 1) != 0 &&
                            std::any_of(record.begin() + 32, record.begin() + 38,
                                        [](uint8_t b) { return b != 0; });
                 }).empty());
    test::fillUnreadable(copy, bad);
    test::FileVolume bytes(copy);
    const DamageReport report = ntfsDamage(bytes, UnreadableBytes(bad));
    ASSERT_EQ(report.kind, VolumeKind::Ntfs);
    ASSERT_EQ(report.failure, "");
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();

    MountView view;
    {
        test::FuseMount original(test::FuseKind::Ntfs, volume_->image.string(), volume_->dir / "m1",
                                 {"-o", "ro"});
        test::FuseMount damaged(test::FuseKind::Ntfs, copy.string(), volume_->dir / "m2",
                                {"-o", "ro"});
        ASSERT_TRUE(original.mounted()) << original.problem();
        ASSERT_TRUE(damaged.mounted()) << damaged.problem();
        view = compareMounts(original.dir(), damaged.dir());
    }
    test::waitUntilClosed(volume_->image);
    test::waitUntilClosed(copy);

    // The files: by MFT record (the mount's inode numbers), since a hard-linked file is one file
    // under many paths. A Data line must be a file whose contents read differently; an Entry line
    // a file the mount cannot open at all (its record is filler), which reads as nothing and so
    // differs too. Files in a folder whose index is damaged are the folder's line, not theirs:
    // the mount cannot find them, but their records and data are intact.
    std::set<std::string> indexFolders;
    for (const DamagedFile& f : report.files) {
        if (f.part == DamagedPart::FolderIndex) indexFolders.insert(f.path.substr(1));
    }
    std::set<uint64_t> fromMount;
    for (const std::string& rel : view.affected) {
        if (!indexFolders.contains(fs::path(rel).parent_path().string()))
            fromMount.insert(view.inodes.at(rel));
    }
    std::set<uint64_t> fromReport;
    // The named stream is its own line, beside its file's.
    const std::string streamPath = "/" + kStreamFile + ":" + kStreamName;
    const auto named = std::find_if(report.files.begin(), report.files.end(),
                                    [&](const DamagedFile& f) { return f.path == streamPath; });
    ASSERT_NE(named, report.files.end());
    EXPECT_EQ(named->offsets, (std::vector<ByteRange>{{4096, 4608}}));
    EXPECT_TRUE(view.streamChanged);
    for (const DamagedFile& f : report.files) {
        if (f.part == DamagedPart::FolderIndex || f.path == streamPath) continue;
        ASSERT_TRUE(f.mftRecord) << f.path;
        fromReport.insert(*f.mftRecord);
        // Its path is one of the file's paths in the original mount.
        const auto path = view.inodes.find(f.path.substr(1));
        ASSERT_NE(path, view.inodes.end()) << f.path;
        EXPECT_EQ(path->second, *f.mftRecord) << f.path;
        EXPECT_EQ(f.part == DamagedPart::Entry, !f.note.empty()) << f.path;
        EXPECT_EQ(f.part == DamagedPart::Entry, view.unopenable.contains(f.path.substr(1)))
            << f.path;
    }
    EXPECT_EQ(fromReport, fromMount);
    EXPECT_EQ(fromReport.size(), 6u);

    // The big folder's index is its own line, and the mount lists the folder differently.
    EXPECT_EQ(indexFolders, std::set<std::string>{"many"});
    EXPECT_TRUE(view.changedFolders.contains("many"));
    // The offsets within a fragmented file's data.
    const auto big = std::find_if(report.files.begin(), report.files.end(),
                                  [](const DamagedFile& f) { return f.path == "/data/big_2.bin"; });
    ASSERT_NE(big, report.files.end());
    EXPECT_EQ(big->offsets, (std::vector<ByteRange>{{102400, 102912}}));
    EXPECT_EQ(big->unreadableBytes, 512);
    EXPECT_TRUE(
        std::is_sorted(report.files.begin(), report.files.end(),
                       [](const DamagedFile& a, const DamagedFile& b) { return a.path < b.path; }));
}

TEST_F(NtfsTruth, AnUnreadableExtensionRecordIsItsBaseFilesEntry) {
    const auto image = test::readFile(volume_->image);
    const auto extensions = test::findBlocks(image, 1024, 1024, [](std::span<const uint8_t> r) {
        return std::memcmp(r.data(), "FILE", 4) == 0 && (r[22] & 1) != 0 &&
               std::any_of(r.begin() + 32, r.begin() + 38, [](uint8_t b) { return b != 0; });
    });
    ASSERT_FALSE(extensions.empty());
    const auto at = static_cast<std::size_t>(extensions[0]);
    const uint64_t base = le32(std::span<const uint8_t>(image), at + 32);
    test::FileVolume bytes(volume_->image);
    const DamageReport report =
        ntfsDamage(bytes, UnreadableBytes({{extensions[0], extensions[0] + 512}}));
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    ASSERT_EQ(report.files.size(), 1u);
    const DamagedFile& file = report.files[0];
    EXPECT_EQ(file.mftRecord, base);
    EXPECT_EQ(file.part, DamagedPart::Entry);
    EXPECT_TRUE(file.path == "/links/target.bin" || file.path.starts_with("/links/link_"))
        << file.path;
    EXPECT_NE(file.note.find("extension record"), std::string::npos) << file.note;
    EXPECT_EQ(file.offsets, (std::vector<ByteRange>{{extensions[0], extensions[0] + 512}}));
}

}  // namespace
}  // namespace sectorama
