// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_help.h"

namespace sectorama::cli {

namespace {

// Exit-status items as the help prints them: the status as text, then what it means. These three
// serve the commands that do one task and end.
constexpr HelpItem kOk{"0", "Done."};
// Standard error carries the reason because a command's refuse writes it to err.
constexpr HelpItem kFailed{"1", "It could not be done; the reason is on standard error."};
// Shared by every entry of the command table.
constexpr HelpItem kUsage{"2", "The arguments were wrong."};
// The run statuses of image create, image restore and disk copy, which list them with kUsage as 0,
// 1, 2 and 3.
constexpr HelpItem kRunOk{"0", "Every block was read and written."};
constexpr HelpItem kRunFailed{
    "1",
    "The run could not start or could not finish its work: a refusal, a question answered "
    "Cancel, a device or file that could not be opened."};
// Status 3 covers both lost blocks and an abort by Ctrl-C, so a script cannot tell the two apart
// from the status alone.
constexpr HelpItem kRunLostData{
    "3",
    "Blocks were not read or not written (each counted in the log), or the run was aborted "
    "with Ctrl-C before its end."};
// Shared by image restore, disk copy, surface-test, mbr restore and bootsector restore. image
// create writes its own --yes text, since there it only replaces an existing file.
constexpr HelpItem kYes{
    "--yes",
    "Answer OK to the question asked before anything is overwritten. Without it the "
    "question is asked on the terminal, and without a terminal the answer is Cancel."};

// Used by image create alone; disk copy has its own --resume text, because its map is MAP or the
// maps folder's latest copy map rather than the image's.
constexpr HelpItem kResume{
    "--resume",
    "Carry on an interrupted run from the partial image it left (FILE.partial, or FILE when it "
    "took the name) and its rescue map: only what the map leaves is read. Refused when the map "
    "is of another volume or extent."};
// Shared by image create, disk copy and surface-test; surface-test's parser refuses it together
// with --quick.
constexpr HelpItem kNoScrape{
    "--no-scrape",
    "Stop the rescue after trimming the failed stretches, before reading what is left of them "
    "sector by sector: a quick first pass over a dying disk (the map says what is left)."};
// Retries come after scraping, so the text stays true whatever --no-scrape leaves; surface-test's
// parser also refuses --retries together with --quick.
constexpr HelpItem kRetries{
    "--retries N", "After scraping, read the sectors that still fail N more times (default 0)."};

// Replaces kFailed for mbr restore and bootsector restore, whose status 1 also covers a refusal
// and a Cancel answer.
constexpr HelpItem kRestoreFailed{
    "1",
    "It could not be done, was refused or was answered Cancel; the reason is on standard "
    "error."};
// Shared by mbr restore and bootsector restore. It overrides only the content checks in their
// descriptions, not the in-use refusals, and it answers no question, so --yes stays a separate
// option.
constexpr HelpItem kForce{
    "--force",
    "Write FILE even where the checks above refuse it as no record of this kind, or as a boot "
    "sector of another file system than the volume's; a warning says what it holds. A "
    "deliberate expert act: it never writes to a disk or volume in use, and it answers no "
    "question (--yes does)."};

}  // namespace

// Built on first call as a function-local static and returned by reference, so every caller gets
// the same object for the program's lifetime. After the name, the one-line summary and the long
// description come four lists: global options, program-wide exit statuses, environment variables
// and files.
const ProgramHelp& programHelp() {
    // The static is built once even when several threads call first, as C++ guarantees for
    // function-local statics. The program-wide status list folds the command-specific meanings of
    // 3 and 4 into one line each.
    static const ProgramHelp help{
        "sectorama-cli",
        "hard-disk rescue work below the file system, from the command line",
        "sectorama-cli does the tasks of the Sectorama windows without them: it lists disks and "
        "drives, writes sector images of partitions and restores them, copies one disk onto "
        "another, reads S.M.A.R.T. data, and backs up and restores master boot records and boot "
        "sectors. Its log lines are the windows' own. Long runs show a progress line on a "
        "terminal and take Ctrl-C as Abort.\n\n"
        "Without --machine it works on the real system: whole disks from /sys/block, numbered "
        "from 0, and their partitions (or a disk without partitions) lettered from c: in disk "
        "order. Raw disk access needs root. Nothing is written to a volume or disk unless a "
        "command that writes is given and its question is answered OK; a device that is mounted "
        "or held by another program is refused.\n\n"
        "With --machine DIR it works on a virtual machine instead: a folder with a machine.ini "
        "and the disk and volume image files it names. \"sectorama-cli machine create DIR\" "
        "makes a demo one.",
        {
            {"--machine DIR",
             "Work on the virtual machine in the folder DIR instead of the real system."},
            {"--json",
             "Output for scripts: disks, drives, analyse and smart print JSON; a run (image "
             "create, image restore, disk copy) ends with one summary object with sectors, "
             "blocksNotRead, unreadableSectors, blocksNotWritten, aborted and exitStatus, and "
             "surface-test with one naming the test, what it could not read, and the sectors "
             "reallocated and pending during it. A command that fails without its own object (a "
             "refusal, bad usage, a question answered Cancel) prints {\"error\": REASON, "
             "\"exitStatus\": N} instead."},
            {"--help, -h",
             "This overview; after a command's words, that command's arguments, options, what "
             "it writes and its exit statuses."},
            {"--version", "The version."},
        },
        {
            {"0", "Done; for a run, every block was read and written."},
            {"1", "It could not be done, or the run could not start or finish."},
            {"2", "The arguments were wrong."},
            {"3",
             "A run left blocks unread or unwritten, or was aborted; analyse could not read "
             "part of the allocation map."},
            {"4", "smart: the drive gave no S.M.A.R.T. data, or data that failed its checksum."},
        },
        {
            {"SECTORAMA_MACHINE", "The virtual machine folder to use when --machine is not given."},
        },
        {
            {"/var/lib/sectorama/registry.ini",
             "The program's settings; removed when the package is purged."},
            {"/var/lib/sectorama/smart/",
             "One S.M.A.R.T. attribute log per drive (MODEL-SERIAL.ata.csv), in the layout of "
             "smartd --attributelog. Kept when the package is purged: it is the record of the "
             "user's drives, which a later install carries on."},
            {"/var/lib/sectorama/maps/",
             "The rescue maps of disk copies (MODEL-SERIAL-copy-DATE.map), in GNU ddrescue's "
             "mapfile format. Kept when the package is purged: they say what was rescued and "
             "let a stopped run carry on."},
            {"DIR/machine.ini",
             "A virtual machine's description; its registry.ini, smart/, maps/ and "
             "events.log (what would have been started or restarted) lie "
             "beside it."},
        },
    };
    // The reference stays valid after the call, since the object is static.
    return help;
}

// One entry per command: its words, a short line, a long description, its arguments, its options,
// what it writes, and its exit statuses. Entries reuse the shared items above, or give their own
// where a status means something else: analyse, image verify and map files define their own status
// texts, and smart adds status 4.
const std::vector<CommandHelp>& commandHelp() {
    // Built once on first call. The order of the entries is the order in which callers that walk
    // the whole table meet them.
    static const std::vector<CommandHelp> table{
        {"disks",
         "List the physical disks with their geometry and size",
         "One line per disk: its number (what the other commands take as N, SRC or DST), the "
         "cylinders, heads and sectors per track that the windows show, the total sectors, the "
         "size, and the device behind it.",
         {},
         {},
         "Nothing.",
         {kOk, kFailed, kUsage}},
        {"drives",
         "List the lettered volumes with their file systems",
         "One line per volume: its entry as the drive lists show it (\"c: [LABEL]\"), its "
         "file-system name (FAT, FAT32, NTFS, ...; empty when not recognised) and the device that "
         "holds it.",
         {},
         {},
         "Nothing.",
         {kOk, kUsage}},
        {"machine create",
         "Make the demo virtual machine in a folder",
         "Builds a virtual machine for trying the program out: disk 0 holds c: (NTFS) and d: "
         "(FAT32) with a few files, disk 1 is a blank copy target of the same size, and disk 2 "
         "holds e: (FAT16) with unreadable sectors. Use it with --machine DIR.",
         {{"DIR", "The folder to build it in; made when missing."}},
         {},
         "The machine's image files and machine.ini in DIR; a build that fails removes what it "
         "made.",
         {kOk, kFailed, kUsage}},
        {"analyse",
         "Analyse the used clusters of a volume",
         "The create panel's analysis: reads the volume's allocation bitmap and boot sector, then "
         "prints the cluster counts, the sectors that a complete and a truncated image take, the "
         "fragmentation remark, the boot sector's details and a cluster map in text.",
         {{"DRIVE", "The volume's drive letter with its colon, like c:."}},
         {{"--width W", "The width of the cluster map in characters (453 unless given)."}},
         "Nothing.",
         {kOk,
          kFailed,
          kUsage,
          {"3",
           "Done, but sectors of the allocation map (the FAT in every copy, or $Bitmap) could "
           "not be read: the clusters they describe are counted as used, which a warning on "
           "standard error says."}}},
        {"image create",
         "Write a sector image of a volume to a file",
         "Copies the volume sector by sector into FILE, in blocks of 64 sectors: the whole volume "
         "(--complete; a .RAWC file) or up to its last used cluster (--truncated, the default; a "
         ".RAWT file). A complete NTFS image ends with a copy of the boot sector. The image is a "
         "plain run of sectors without a header.\n\n"
         "A block that cannot be read is rescued as a careful rescue does: the first pass reads "
         "at full size and skips past bad areas, later passes read what it skipped, then each "
         "failed stretch is trimmed from both ends and scraped sector by sector, so that only "
         "the sectors that really cannot be read are lost. They are written as bytes 0xF6; the "
         "log counts the blocks that hold one, and the sectors.",
         {{"DRIVE", "The volume to image, like c:."},
          {"FILE",
           "The image file. It must lie on a file system that takes large files (NTFS, "
           "ext4, XFS, ...), not on FAT."}},
         {{"--complete", "Image the whole volume."},
          {"--truncated", "Image the volume up to its last used cluster (the default)."},
          {"--map MAP", "Write the rescue map to MAP as well as beside the image (FILE.map)."},
          kResume,
          kNoScrape,
          kRetries,
          {"--yes", "Replace an existing FILE without asking."}},
         "FILE, and beside it FILE.map, the rescue map of the volume in GNU ddrescue's mapfile "
         "format (which byte ranges were read, could not be read, or were never tried after an "
         "abort), and FILE.sha256, the image's SHA-256 in the layout sha256sum writes. The new "
         "image is written beside FILE, in FILE.partial with its map FILE.partial.map (saved every "
         "30 seconds), and takes FILE's place when the run finishes; a run that is aborted or "
         "loses writes leaves an older FILE as it was and says how to carry on. The volume is "
         "only read.",
         {kRunOk, kRunFailed, kUsage, kRunLostData}},
        {"image restore",
         "Write an image file back onto a volume",
         "Checks that the image holds a FAT, FAT32 or NTFS file system that fits the volume, asks, "
         "then writes the image onto the volume sector by sector, its boot sector last: until "
         "then a marker stands in sector 0, so that a restore that is aborted, killed or cut off "
         "leaves a volume that nothing mounts, listed as \"an interrupted restore\"; restore the "
         "image again to complete it. An NTFS image restored onto a larger volume is enlarged to "
         "fill it with ntfsresize (not after an abort). Run it from a rescue system: the volume "
         "must not be mounted or in use.",
         {{"FILE", "The image file (.RAWC or .RAWT)."}, {"DRIVE", "The volume to overwrite."}},
         {kYes,
          {"--reboot",
           "Restart the computer when the restore asks for it; without it the request is only "
           "reported."},
          {"--verify",
           "Check FILE against its checksum (FILE.sha256) before anything is written, and "
           "refuse the restore when it does not match or there is none."}},
         "The volume DRIVE, over the length of the image; FILE is only read. An image with a "
         "checksum beside it is checked as it is read; a mismatch ends the run with status 3.",
         {kRunOk, kRunFailed, kUsage, kRunLostData}},
        {"image verify",
         "Check an image file against its SHA-256 checksum",
         "Reads FILE whole and compares its SHA-256 with the one in FILE.sha256, a file in the "
         "layout sha256sum writes (so \"sha256sum -c FILE.sha256\" checks it too). Prints "
         "\"FILE: OK\" or \"FILE: FAILED\".",
         {{"FILE", "The image file; its checksum is read from FILE.sha256 beside it."}},
         {},
         "Nothing.",
         {{"0", "The image matches its checksum."},
          {"1", "There is no checksum, or the image could not be read."},
          kUsage,
          {"3", "The image does not match its checksum: it was changed or damaged."}}},
        {"map show",
         "Show the totals of a rescue map",
         "Reads a rescue map in GNU ddrescue's mapfile format (ddrescue's own maps included) and "
         "prints its totals as ddrescuelog -t does: the bytes and areas not tried, rescued, not "
         "trimmed, not scraped and bad. A malformed map is refused with its line and the "
         "problem.",
         {{"FILE", "The map file."}},
         {},
         "Nothing.",
         {kOk, kFailed, kUsage}},
        {"map files",
         "List the files and folders a rescue map did not rescue",
         "Reads a rescue map (this program's or GNU ddrescue's) and the FAT12, FAT16, FAT32 or "
         "NTFS volume it covers, walks the volume's folders and lists every file and folder whose "
         "data or directory entry lies on sectors the map marks as not rescued (not tried, not "
         "trimmed, not scraped or bad), with the unreadable bytes' offsets within the file. "
         "Further lines count unreadable sectors in free space and in the file system's own "
         "structures (boot sector, FAT, FAT copy, root folder) and say what that means; "
         "malformed structures (FAT cycles, cross-linked clusters, folder loops, impossible "
         "sizes) are listed as problems. Bytes on the sectors the map marks are never used, "
         "whatever the volume holds there now. The last line sums it up.",
         {{"MAP", "The rescue map."},
          {"DRIVE", "A volume by its drive letter with its colon, like c:; the map covers it."},
          {"IMAGE", "An image file of the volume, as image create writes it with its map."},
          {"DISK", "A disk by its number; the map covers the whole disk."}},
         {{"--offset SECTORS",
           "With DISK: where the volume starts on the disk, in 512-byte sectors."}},
         "Nothing.",
         {{"0", "No file or folder lies on unreadable sectors."},
          {"1",
           "The map or the volume could not be read, the map does not cover the volume, or the "
           "volume holds no file system that can be walked."},
          kUsage,
          {"3", "Files or folders lie on unreadable sectors: each is listed."}}},
        {"disk copy",
         "Copy one physical disk onto another",
         "Checks that the destination is as large as the source and not the same disk, asks, then "
         "copies every sector of the source onto the destination, rescuing failed reads as image "
         "create does: only the sectors that cannot be read are written as bytes 0xF6, and "
         "counted. Afterwards disconnect one of the two disks before the next start: both carry "
         "the same identities.",
         {{"SRC", "The number of the disk to copy, as disks lists it."},
          {"DST", "The number of the disk to overwrite."}},
         {{"--map MAP",
           "Write the rescue map of the source to MAP instead of the settings folder's maps/."},
          {"--resume",
           "Carry on an interrupted copy of SRC onto DST from its rescue map (MAP, or the latest "
           "copy map of SRC in the maps folder): only what it leaves is read."},
          kNoScrape,
          kRetries,
          kYes},
         "Every sector of disk DST, and the rescue map of disk SRC in GNU ddrescue's mapfile "
         "format, saved every 30 seconds while the copy runs: MAP, or "
         "/var/lib/sectorama/maps/MODEL-SERIAL-copy-DATE.map.",
         {kRunOk, kRunFailed, kUsage, kRunLostData}},
        {"smart",
         "Show a disk's S.M.A.R.T. identity and attributes",
         "Queries the disk as the diagnostics panel does: its identity, every attribute with its "
         "threshold and status, the temperature and the reallocated and pending sector counts, "
         "compared with the values seen last time. With --history it sums up the drive's "
         "attribute log instead, and says which failure counts (reallocated, pending or "
         "uncorrectable sectors...) rose at the last query; --json adds every attribute's values "
         "at each logged query.",
         {{"N", "The disk number, as disks lists it."}},
         {{"--history", "Sum up the attribute log of the drive instead of querying it."}},
         "The drive's attribute log and its last values in the settings (a query only).",
         {{"0", "The query ran, whatever the drive's state."},
          kFailed,
          kUsage,
          {"4", "The drive gave no S.M.A.R.T. data, or data that failed its checksum."}}},
        {"surface-test",
         "Test a disk's surface, quickly or in full",
         "Queries the disk's S.M.A.R.T. data, tests its surface, and queries it again. The quick "
         "test reads 10,000 pieces of 128 sectors from each end of the disk. The full test reads "
         "the whole disk in blocks of B sectors, rescuing failed reads down to the sector; with "
         "--read-write it writes everything it read back where it came from and overwrites only "
         "the sectors it cannot read with bytes 0xF6, so that the drive gets the chance to "
         "reallocate them. When the drive's count of reallocated or "
         "pending sectors rose during the test, it says so.",
         {{"N", "The disk number, as disks lists it."}},
         {{"--quick", "Run the quick read-only test."},
          {"--full", "Run the full test."},
          {"--read-write",
           "Full test only: write every block back (asks first; refused while "
           "the disk is in use)."},
          {"--block-size B", "Full test only: the block size in sectors, 1 to 64 (default 64)."},
          kNoScrape,
          kRetries,
          kYes},
         "With --read-write: every sector of disk N that was read, written back as read, and "
         "bytes 0xF6 over each sector that could not be read. Otherwise nothing.",
         {{"0", "Every block or piece was read (and written back)."},
          {"1",
           "The test could not start: a disk that could not be opened or was in use, or a "
           "question answered Cancel."},
          kUsage,
          {"3",
           "Blocks could not be read or written back (each counted in the log), or the test "
           "was aborted with Ctrl-C."}}},
        {"mbr backup",
         "Save a disk's master boot record to a file",
         "Copies the first sector of the disk (512 bytes) into FILE, by convention a .MBF file.",
         {{"N", "The disk number."}, {"FILE", "The backup file."}},
         {},
         "FILE.",
         {kOk, kFailed, kUsage}},
        {"mbr restore",
         "Write a saved master boot record back onto a disk",
         "Asks, then writes the first 512 bytes of FILE over the disk's first sector (boot code "
         "and partition table).\n\n"
         "Refused whatever the options: a disk that is in use, or one of whose partitions is "
         "mounted or in use. Refused unless --force is given: a FILE that holds no master boot "
         "record (no signature 55 AA at its end, the boot sector of a file system, or a partition "
         "table whose entries overlap or run past the end of the disk).",
         {{"N", "The disk number."}, {"FILE", "The backup file."}},
         {kYes, kForce},
         "The disk's first sector.",
         {kOk, kRestoreFailed, kUsage}},
        {"bootsector backup",
         "Save a volume's boot sector to a file",
         "Copies the first sector of the volume (512 bytes) into FILE, by convention a .BSB file.",
         {{"DRIVE", "The volume, like c:."}, {"FILE", "The backup file."}},
         {},
         "FILE.",
         {kOk, kFailed, kUsage}},
        {"bootsector restore",
         "Write a saved boot sector back onto a volume",
         "Asks, then writes the first 512 bytes of FILE over the volume's first sector.\n\n"
         "Refused whatever the options: a volume that is mounted or in use. Refused unless "
         "--force is given: a FILE that holds no boot sector of a FAT or NTFS volume, and one "
         "whose file system differs from the volume's (a FAT32 boot sector written onto an NTFS "
         "volume leaves the volume unusable).",
         {{"DRIVE", "The volume, like c:."}, {"FILE", "The backup file."}},
         {kYes, kForce},
         "The volume's first sector.",
         {kOk, kRestoreFailed, kUsage}},
    };
    // Returned by reference, so helpFor can hand out pointers into this table that stay valid for
    // the whole run.
    return table;
}

// A linear search over every entry for an exact match of the command's words. Example: "image
// create" finds its entry, while "image" alone or "Disks" find nothing.
const CommandHelp* helpFor(std::string_view words) {
    // The table is small, so scanning it on each call costs little.
    for (const CommandHelp& help : commandHelp()) {
        // The pointer refers into the static table, so the caller must not free it.
        if (words == help.words) return &help;
    }
    // nullptr means no command has these words; the caller decides what to print then.
    return nullptr;
}

}  // namespace sectorama::cli
