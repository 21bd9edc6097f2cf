// SPDX-License-Identifier: GPL-3.0-or-later
// One complete image of a drive made through the windows as a user makes it, for timing the
// window's run against the command line's: the main window on a virtual machine, on the offscreen
// platform unless another is set; the create panel, the drive chosen (c: unless --drive names
// another), the complete option, the file given to the Open dialog, "Next >>", then "Create Image
// File", waiting for the run to end. Message boxes are answered Ok and printed. Not run by CI;
// bench/transfer builds and starts it.
//   bench_gui_run --machine DIR OUT_FILE [--drive X:] [--expect-bytes N]
// Prints "start-up S s  run R s" (process start to the click; the click to the run's end).
// Exit status 0 only when the run read every block and the image has the size the panel's
// analysis gives (and N, when given).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/image_creation_plan.h"
#include "imaging/ui/create_panel_plan.h"
#include "platform/platform_factory.h"
#include "shell/ui/frm_main.h"
#include "shell/ui/operation_window.h"
#include "shell/ui/program_style.h"
#include "transfer/transfer_engine.h"

namespace {

using namespace sectorama;
using Clock = std::chrono::steady_clock;

class OkMessages final : public Messages {
  public:
    MsgAnswer show(const std::string& text, MsgIcon icon, const std::string&, MsgButtons) override {
        std::fprintf(stderr, "message box (icon %d): %s\n", static_cast<int>(icon), text.c_str());
        if (icon == MsgIcon::Error) ++errors;
        return MsgAnswer::Ok;
    }
    int errors = 0;
};

class OneFileDialog final : public FileDialogs {
  public:
    explicit OneFileDialog(std::string path) : path_(std::move(path)) {}
    std::string openFile(const OpenFileRequest&) override { return path_; }

  private:
    std::string path_;
};

struct Options {
    std::string machineDir;
    std::string outFile;
    std::string drive = "c:";
    std::optional<uint64_t> expectBytes;
};

std::optional<Options> parse(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--machine" && i + 1 < argc) {
            options.machineDir = argv[++i];
        } else if (arg == "--drive" && i + 1 < argc) {
            options.drive = argv[++i];
        } else if (arg == "--expect-bytes" && i + 1 < argc) {
            options.expectBytes = std::stoull(argv[++i]);
        } else if (!arg.starts_with("--") && options.outFile.empty()) {
            options.outFile = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.machineDir.empty() || options.outFile.empty()) return std::nullopt;
    return options;
}

template <typename T = QAbstractButton>
T* named(const QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    if (found == nullptr) std::fprintf(stderr, "no control named %s\n", name);
    return found;
}

bool click(const QWidget* parent, const char* name) {
    QAbstractButton* button = named(parent, name);
    if (button == nullptr) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// On the create panel (already shown): the drive chosen, the complete option, the destination
// given to the Open dialog, "Next >>". The image window, or nullptr when a step failed.
ui::OperationWindow* openImageWindow(ui::frmMain& main, const std::string& drive) {
    const QWidget* panel = named<QGroupBox>(&main, "FrameCreate");
    auto* drives = panel ? named<QComboBox>(panel, "drvDrive") : nullptr;
    if (drives == nullptr) return nullptr;
    const int entry = drives->findText(QString::fromStdString(drive), Qt::MatchStartsWith);
    if (entry < 0) {
        std::fprintf(stderr, "no drive %s in the create panel's list\n", drive.c_str());
        return nullptr;
    }
    // The current entry is analysed again by the refresh button, as a user would.
    if (entry == drives->currentIndex()) {
        if (!click(panel, "Command15")) return nullptr;
    } else {
        drives->setCurrentIndex(entry);
    }
    QAbstractButton* complete = named(panel, "Option1");
    if (complete == nullptr) return nullptr;
    QTest::mouseClick(complete, Qt::LeftButton, {}, QPoint(6, complete->height() / 2));
    if (!click(panel, "Command2") || !click(panel, "Command7")) return nullptr;
    return qobject_cast<ui::OperationWindow*>(main.windows().window(ui::WindowSlot::CreateImage));
}

// The whole walk through the windows; the exit status.
int walk(ui::frmMain& main, const OkMessages& messages, const Options& options,
         Clock::time_point processStart) {
    main.startUp();
    if (main.programEnded()) return 1;
    if (!click(&main, "Command16")) return 1;
    // A run that fails may close its window, which then goes at the next pump.
    const QPointer<ui::OperationWindow> window = openImageWindow(main, options.drive);
    if (window == nullptr || !window->isVisible()) {
        std::fprintf(stderr, "the image creation window did not open\n");
        return 1;
    }
    const ImageCreationPlan plan = ui::creationPlan(main.createPanel);
    const uint64_t expected = static_cast<uint64_t>(
        (sectorsToImage(plan) + (appendsBootSectorCopy(plan) ? 1 : 0)) * kSectorBytes);
    QAbstractButton* start = named(window, "Command2");
    if (start == nullptr) return 1;

    const Clock::time_point clicked = Clock::now();
    QTest::mouseClick(start, Qt::LeftButton);
    // The run pumps the events itself while it goes on; whatever way it ends, it has ended once
    // the start button is back.
    while (window && (window->runInProgress() || !start->isEnabled()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const Clock::time_point ended = Clock::now();

    const std::chrono::duration<double> startUp = clicked - processStart;
    const std::chrono::duration<double> run = ended - clicked;
    std::printf("start-up %.3f s  run %.3f s\n", startUp.count(), run.count());

    if (!window) {
        std::fprintf(stderr, "the image creation window closed during the run\n");
        return 1;
    }
    const std::string& log = window->logText();
    if (messages.errors != 0 || log.find("Blocks not read:0 (") == std::string::npos ||
        !log.ends_with("last error block:0\r\n")) {
        std::fprintf(stderr, "the run did not read every block; its log:\n%s", log.c_str());
        return 1;
    }
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(options.outFile, error);
    if (error || size != expected || (options.expectBytes && size != *options.expectBytes)) {
        std::fprintf(stderr, "the image has %llu bytes, expected %llu\n",
                     static_cast<unsigned long long>(error ? 0 : size),
                     static_cast<unsigned long long>(options.expectBytes.value_or(expected)));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const Clock::time_point processStart = Clock::now();
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: bench_gui_run --machine DIR OUT_FILE [--expect-bytes N]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applyProgramStyle(app);
    PlatformChoice choice = makePlatform(options->machineDir);
    if (!choice.platform) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 1;
    }
    OkMessages messages;
    OneFileDialog dialogs(options->outFile);
    ui::frmMain main(*choice.platform, messages, dialogs);
    // A program end (a disk that cannot be opened at start-up) only leaves the walk.
    main.setProgramEnd([](int) {});
    int status = 1;
    // Inside the event loop, as the clicks of a user come.
    QTimer::singleShot(0, &main, [&] {
        status = walk(main, messages, *options, processStart);
        QCoreApplication::exit(status);
    });
    QApplication::exec();
    return status;
}
