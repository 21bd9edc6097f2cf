// SPDX-License-Identifier: GPL-3.0-or-later
#include "mount/mount_commands.h"

#include <cmath>

#include "rescue/image_checksum.h"

namespace sectorama {

namespace {

// Added to the image's whole MiB by attachSizeArgument to make the size given to the tool.
constexpr double kSizeAllowanceMiB = 100;

// Used both when starting a program fails and when running the tool ends with no text and a
// negative exit status.
void showNotStarted(Messages& messages, const std::string& program) {
    messages.show(program +
                      " could not be started.\r\nIt belongs beside the program or on the "
                      "search path.",
                  MsgIcon::Error);
}

// Starts the program without waiting for it; only a start that fails is reported.
bool start(Platform& platform, Messages& messages, const ProgramCommand& command) {
    if (platform.startProgram(command.program, command.args)) return true;
    showNotStarted(messages, command.program);
    return false;
}

// The tool's lines as a message shows them.
std::string messageText(const std::string& lines) {
    // Each '\n' becomes "\r\n". Trailing line ends are then dropped, so output that is only blank
    // lines gives an empty text and counts as nothing said.
    std::string text;
    for (const char c : lines) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    while (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

// Runs the tool to its end. What it says on failure is shown as an error; a warning it gives
// after doing what was asked (an image mounted read-only although read/write was asked) as a
// warning. True when it succeeded.
bool run(Platform& platform, Messages& messages, const ProgramCommand& command) {
    const ProgramOutcome outcome = platform.runProgram(command.program, command.args);
    const std::string said = messageText(outcome.errors);
    if (outcome.succeeded()) {
        if (!said.empty()) messages.show(said, MsgIcon::Warning);
        return true;
    }
    // With no text and a negative status the tool is taken as never started; a failure with no
    // text but a status of zero or more names that status instead.
    if (said.empty() && outcome.exitStatus < 0) {
        showNotStarted(messages, command.program);
    } else {
        messages.show(said.empty() ? command.program + " failed with exit status " +
                                         std::to_string(outcome.exitStatus) + "."
                                   : said,
                      MsgIcon::Error);
    }
    return false;
}

}  // namespace

std::optional<std::string> attachSizeArgument(std::optional<double> sizeMiB) {
    // An unknown, infinite, NaN or negative size gives nullopt, which mountImage shows as no image
    // to mount.
    if (!sizeMiB || !std::isfinite(*sizeMiB) || *sizeMiB < 0) return std::nullopt;
    // Example: 2048.7 MiB gives floor 2048 plus 100, so 2148 and the argument "2148M".
    const double whole = std::floor(*sizeMiB) + kSizeAllowanceMiB;
    // Keeps the conversion to uint64_t well inside its range.
    if (whole >= 1e18) return std::nullopt;
    return std::to_string(static_cast<uint64_t>(whole)) + "M";
}

ProgramCommand attachCommand(std::string_view deviceNumber, std::string_view imagePath,
                             std::string_view size, std::string_view letter, bool readWrite) {
    // Each word is its own argument, so a path with blanks is never split.
    ProgramCommand command{kFileDiskProgram,
                           {"/mount", std::string(deviceNumber), std::string(imagePath),
                            std::string(size), std::string(letter)}};
    // The option comes last and only when asked, so without it the image is attached read-only.
    if (readWrite) command.args.emplace_back(kReadWriteOption);
    return command;
}

std::string readWriteChecksumWarning(std::string_view imagePath, std::string_view letter) {
    const std::string checksum = checksumPathOf(imagePath);
    return "The image file is mounted read/write: what is written to " + std::string(letter) +
           " changes it.\r\n" + checksum +
           " will no longer match the image; when the image was written, it is renamed " +
           checksum + ".old as the letter is unmounted.\r\nMount it read/write?";
}

ProgramCommand detachCommand(std::string_view letter) {
    return {kFileDiskProgram, {"/umount", std::string(letter)}};
}

ProgramCommand explorerCommand(std::string_view letter) {
    return {kExplorerProgram, {std::string(letter)}};
}

bool mountImage(Platform& platform, Messages& messages, const MountImageModel& image,
                const MountChoices& choices) {
    const std::optional<std::string> size = attachSizeArgument(image.sizeMiB);
    if (!size || image.imagePath.empty()) {
        messages.show(kNoImageToMount, MsgIcon::Warning);
        return false;
    }
    // The checksum file is looked for only when read/write is asked, and the question is asked
    // only when that file exists. Any answer but Ok stops before the tool runs.
    if (choices.readWrite && platform.fileAttributes(checksumPathOf(image.imagePath)).exists() &&
        messages.show(readWriteChecksumWarning(image.imagePath, choices.letter), MsgIcon::Warning,
                      {}, MsgButtons::OkCancel) != MsgAnswer::Ok)
        return false;
    // A failed attach has already been shown by run, so nothing more is reported here.
    if (!run(platform, messages,
             attachCommand(choices.deviceNumber, image.imagePath, *size, choices.letter,
                           choices.readWrite)))
        return false;
    // Without viewContents the mount counts as done. Otherwise a failure to start the explorer
    // makes the result false, although the image stays mounted.
    return !choices.viewContents || start(platform, messages, explorerCommand(choices.letter));
}

bool unmountImage(Platform& platform, Messages& messages, std::string_view letter) {
    // The result follows run: false when the tool could not be started or failed.
    return run(platform, messages, detachCommand(letter));
}

}  // namespace sectorama
