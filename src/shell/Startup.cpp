#include "shell/Startup.h"
#include "run/Dispatcher.h"

#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "platform/Settings.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/ToolFaces.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/FrmStartup.h"
#include "widgets/FormParts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <cstdint>
#include <limits>

namespace qb {

namespace {
bool gShutDownRunning = false;
bool gShutDownDone = false;
void (*gViewerRelease)() = nullptr;

const QString kWinPos = "Window Position";
const QString kWorkDir = "Working Directory";

// A "Window Position" value: 32 bits wide (a window on a second screen lies beyond 16 bits); a value that
// is not a number, or does not fit, leaves the default in place.
qint64 WindowValue(const char* key, qint64 defaultValue) {
    const long long value = GetSettingNumber(kWinPos, key, defaultValue);
    return value < std::numeric_limits<std::int32_t>::min() ||
                   value > std::numeric_limits<std::int32_t>::max()
               ? defaultValue
               : value;
}
} // namespace

void SetViewerRelease(void (*release)()) {
    gViewerRelease = release;
}
void ReleaseViewerFile() {
    if (gViewerRelease)
        gViewerRelease();
}
bool ShutDownRunning() {
    return gShutDownRunning || gShutDownDone;
}

void LoadStartupSettings() {
    RecordingErrors([] {
        // A stored value that is not a number leaves the default in place.
        const int state = static_cast<int>(WindowValue("WindowState", 0));
        const qint64 height = WindowValue("Height", 5000);
        const qint64 left = WindowValue("Left", 500);
        const qint64 top = WindowValue("Top", 1500);
        const qint64 width = WindowValue("Width", 6500);
        FrmMain& main = MainWindow();
        // The stored place is the window's normal one, also under a maximised state: a restore gives it
        // back.
        main.SetWindowStateCode(0);
        main.SetGeometryTwips({left, top, width, height});
        // A place stored on a larger screen, or one no longer there, is brought onto this one; the stored
        // values stay as they are until the program stores the place the window then has.
        main.BringOntoScreen();
        if (state != 0)
            main.SetWindowStateCode(state);

        const QString lastDir = GetPathSetting(kWorkDir, "LastWorkDir", "");
        const QString userDir = GetPathSetting(kWorkDir, "UserWorkDir", "");
        const bool override =
            GetSetting(kWorkDir, "UserOverride", "False").trimmed().compare("True", Qt::CaseInsensitive) == 0;
        // A stored directory that cannot be made current leaves the current directory as it is.
        if (!userDir.isEmpty() && override)
            MakeFolderCurrent(userDir);
        else if (!lastDir.isEmpty())
            MakeFolderCurrent(lastDir);
        FrmSettings& dialog = SettingsDialog();
        (override ? dialog.optUserOverride : dialog.optLastDir)->setChecked(true);
    });
}

void SaveStartupSettings() {
    RecordingErrors([] {
        FrmMain& main = MainWindow();
        const FrmMain::TwipsRect g = main.GeometryTwips();
        SaveSetting(kWinPos, "WindowState", QString::number(main.WindowStateCode()));
        SaveSetting(kWinPos, "Height", QString::number(g.height));
        SaveSetting(kWinPos, "Left", QString::number(g.left));
        SaveSetting(kWinPos, "Top", QString::number(g.top));
        SaveSetting(kWinPos, "Width", QString::number(g.width));
        SavePathSetting(kWorkDir, "LastWorkDir", CurrentFolder());
    });
}

void SaveWorkDirSettings() {
    RecordingErrors([] {
        FrmSettings& dialog = SettingsDialog();
        SavePathSetting(kWorkDir, "LastWorkDir", CurrentFolder());
        SavePathSetting(kWorkDir, "UserWorkDir", dialog.ChosenDirectory());
        SaveSetting(kWorkDir, "UserOverride", dialog.optUserOverride->isChecked() ? "True" : "False");
    });
}

void ShutDown() {
    if (ShutDownRunning())
        return;
    gShutDownRunning = true;
    struct Unmark {
        ~Unmark() { gShutDownRunning = false; }
    } unmark;
    SetPointer(Pointer::Hourglass);
    ReleaseViewerFile();
    SaveStartupSettings();
    // Only a shut-down that goes through empties the run state: after a failed save the program goes on,
    // and F1 and the diction list still need the program's folder.
    ClearGlobalStrings();
    gShutDownDone = true;
    // From here on the main window is going: nothing may hand it back or place windows over it.
    SetMainFace(nullptr);
    FrmMain* main = MainWindowExists() ? &MainWindow() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible())
            w->close();
    SetPointer(Pointer::Default);
    if (main)
        main->close();
}

void StartProgram() {
    // The windows were laid out in twips for an 8-point face: every window and message uses it.
    QFont font = QApplication::font();
    font.setPointSizeF(kDesignPointSize);
    QApplication::setFont(font);
    // Every window of the program shows its icon.
    QApplication::setWindowIcon(ProgramIcon());
    SetPointer(Pointer::Hourglass);
    Rs().gsAppPath = ToPath(QCoreApplication::applicationDirPath());
    auto* splash = new FrmStartup;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    splash->repaint();
    YieldToEventLoop();
    try {
        LoadStartupSettings();
    } catch (const RunTimeError&) {
        // The loader recorded the error; start-up goes on with what was applied.
    }
    FrmMain& main = MainWindow();
    splash->hide();
    main.show();
    main.setEnabled(true);
    splash->close();
    // The main window takes over from the splash: as after any other window of the program, it loads the
    // shared progress windows, hidden, in their entry state. (No file outlives the run that opened it.)
    MainWindowHandedBack();
    SetPointer(Pointer::Default);
}

} // namespace qb
