/*
 * Services shared by the program's windows: the main window through a MainFace pointer, status
 * panels and elapsed time, help, window placement in twips, and the filter's input choice, finish
 * and zero-record cleanup. Other windows register callbacks here (filter form hooks, progress
 * resets, renumber reset, cover form, font options). These functions call them only when they are
 * set, and otherwise do nothing or return an empty value. Run data lives in the RunState from
 * Rs(). A caught RunTimeError is recorded there and, unless it is a cancel, shown through
 * ShowServiceErrorBox.
 */
#include "shell/Services.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/Screen.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTime>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace qb {

namespace {
MainFace* gMain = nullptr;
FilterFormHooks gFilterForm;
std::function<void()> gRenumberReset;
std::function<QWidget*()> gCoverForm;
std::function<FontOptionsChoice()> gFontOptions;

// Resets added by AddProgressWindowReset; they live as long as the program and
// ResetProgressWindows runs them in order.
std::vector<std::function<void()>>& ProgressResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

QString Latin(const std::string& s) {
    return FromBytes(s);
}

// Records the number and text in RunState, restores the default pointer, and shows the error box
// for any error but kErrCancel.
void RecordAndReport(const RunTimeError& e) {
    Rs().RecordError(e.number(), e.description());
    SetPointer(Pointer::Default);
    if (e.number() != kErrCancel)
        ShowServiceErrorBox();
}

// Deletes a file only when it exists; a failed deletion is a run-time error.
void DeleteIfExists(const std::string& path) {
    // The Exist result stays in glExist for callers. Removal is tried only when it is -1, and a
    // failed removal raises a run-time error built from errno and kErrPathFileAccess.
    Rs().glExist = Exist(path);
    if (Rs().glExist == -1 && std::remove(path.c_str()) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
}

// The screen the main window is on (the primary one before it exists).
const QScreen* MainScreen() {
    if (gMain && gMain->Widget()->screen())
        return gMain->Widget()->screen();
    return QGuiApplication::primaryScreen();
}

// The screen the main window is on, in twips of the whole desktop.
struct ScreenRectTwips {
    qint64 left, top, width, height;
};
ScreenRectTwips ScreenTwips() {
    const QScreen* screen = MainScreen();
    // With no screen at all, a 1024 by 768 area at the origin is assumed.
    const QRect px = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {PixelsToTwipsX(px.x()), PixelsToTwipsY(px.y()), PixelsToTwipsX(px.width()),
            PixelsToTwipsY(px.height())};
}
} // namespace

void SetMainFace(MainFace* face) {
    gMain = face;
}
MainFace* Main() {
    return gMain;
}

void EnableMainWindow(bool enabled) {
    if (!gMain)
        return;
    QWidget* w = gMain->Widget();
    w->setEnabled(enabled);
    if (enabled && w->isVisible()) {
        w->activateWindow();
        w->setFocus();
    }
    if (enabled)
        MainWindowHandedBack();
}

void MainWindowHandedBack() {
    // Never while a run is under way: a command's files stay open until it is over.
    if (CommandRunning() || !gMain)
        return;
    const QWidget* w = gMain->Widget();
    if (!w->isVisible() || !w->isEnabled())
        return;
    // Handing the main window back closes every open file and resets the progress windows; while a
    // command runs, both are left alone.
    Files().CloseAll();
    ResetProgressWindows();
}

void SetStatusHint(const QString& text) {
    if (gMain)
        gMain->SetPanelText(MainFace::Panel::StatusMsg, text);
}

void SetFilterFormHooks(const FilterFormHooks& hooks) {
    gFilterForm = hooks;
}
void AddProgressWindowReset(std::function<void()> reset) {
    ProgressResets().push_back(std::move(reset));
}

void SetRenumberFormReset(std::function<void()> reset) {
    gRenumberReset = std::move(reset);
}
void ResetRenumberForm() {
    if (gRenumberReset)
        gRenumberReset();
}

void SetCoverForm(std::function<QWidget*()> window) {
    gCoverForm = std::move(window);
}
QWidget* CoverForm() {
    // Null when no cover form callback is set.
    return gCoverForm ? gCoverForm() : nullptr;
}

void SetFontOptionsDialog(std::function<FontOptionsChoice()> show) {
    gFontOptions = std::move(show);
}
FontOptionsChoice ShowFontOptions() {
    // A default-constructed choice when no dialog is registered.
    return gFontOptions ? gFontOptions() : FontOptionsChoice{};
}

QString HelpFilePath() {
    // The help file is looked for in the program's folder, gsAppPath.
    return QDir(FromPath(Rs().gsAppPath)).filePath(kHelpFileName);
}

void ShowHelpTopic(int topic) {
    const QString file = HelpFilePath();
    if (!QFileInfo::exists(file)) {
        Prompt().Message("The help file " + QDir::toNativeSeparators(file) + " was not found.", "Help",
                         MsgIcon::Exclamation);
        return;
    }
    // The two failures get separate messages: the file is missing, or no program opens it.
    if (!Prompt().ShowHelp(file, topic))
        Prompt().Message("The help file " + QDir::toNativeSeparators(file) +
                             " could not be opened: no program on this desktop opens it.",
                         "Help", MsgIcon::Exclamation);
}

int HelpTopicOf(const QWidget* w) {
    // Walks up from the widget through its parents and returns the first help topic found, so a
    // box inside a dialog gets the dialog's topic; 0 when none is set.
    for (; w; w = w->parentWidget()) {
        const QVariant topic = w->property(kHelpTopicProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    return 0;
}

PlaceTwips PositionRule(qint64 mainLeft, qint64 mainTop, qint64 paneLeft, qint64 stripHeight,
                        qint64 screenWidth, qint64 screenHeight, qint64 formWidth, qint64 formHeight) {
    // Aims 200 twips right of the pane and 750 below the tool strip, with at least 200 left and
    // 500 top. Overflow is pulled back 200 inside the edge: with left 12200, screen width 15360
    // and form width 6000, only 3160 remain, so left becomes 15360 - 6000 - 200 = 9160.
    qint64 left = mainLeft + paneLeft + 200;
    qint64 top = mainTop + stripHeight + 750;
    if (left < 200)
        left = 200;
    else if (screenWidth - left < formWidth)
        left = screenWidth - formWidth - 200;
    if (top < 500)
        top = 500;
    else if (screenHeight - top < formHeight)
        top = screenHeight - formHeight - 200;
    return {left, top};
}

void PositionForm(QWidget* frm) {
    if (!frm)
        return;
    qint64 mainLeft = 0, mainTop = 0, paneLeft = 0, strip = 0;
    if (gMain) {
        const QRect g = gMain->Widget()->frameGeometry();
        mainLeft = PixelsToTwipsX(g.x());
        mainTop = PixelsToTwipsY(g.y());
        paneLeft = gMain->PaneLeftTwips();
        strip = gMain->ToolBarStripHeightTwips();
    }
    // The rule keeps the window on the main window's screen: it works in that screen's coordinates, so
    // that a main window on a second screen does not send its tool windows back to the first.
    const ScreenRectTwips screen = ScreenTwips();
    const PlaceTwips p = PositionRule(
        mainLeft - screen.left, mainTop - screen.top, paneLeft, strip, screen.width, screen.height,
        PixelsToTwipsX(frm->frameGeometry().width()), PixelsToTwipsY(frm->frameGeometry().height()));
    // Adding the screen's origin back turns the screen-relative result into desktop coordinates.
    frm->move(TwipsToPixelsX(p.left + screen.left), TwipsToPixelsY(p.top + screen.top));
}

void CenterForm(QWidget* frm) {
    // A minimized or maximized window is left where it is.
    if (!frm || (frm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QScreen* screen = MainScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize size = frm->frameGeometry().size();
    frm->move(s.x() + (s.width() - size.width()) / 2, s.y() + (s.height() - size.height()) / 2);
}

int ExecProgram(const QString& program, const QStringList& arguments) {
    // Returns one of two fixed codes, chosen only by whether the detached start succeeded; the
    // program is never waited for.
    return QProcess::startDetached(program, arguments) ? 33 : 2;
}

void ClearStatusPanels() {
    if (!gMain)
        return;
    for (auto p : {MainFace::Panel::StartTime, MainFace::Panel::FinishTime, MainFace::Panel::Elapsed,
                   MainFace::Panel::FileSize, MainFace::Panel::FileLines})
        gMain->SetPanelText(p, "");
}

void DeleteIndexFile() {
    // The error is recorded in RunState before it is rethrown, so callers find it in both places.
    try {
        DeleteIfExists(Rs().gsNdxFile);
    } catch (const RunTimeError& e) {
        Rs().RecordError(e.number(), e.description());
        throw;
    }
}

void FinishFilter() {
    try {
        RunState& rs = Rs();
        // The three files are closed before the finished display gets the input, profile and index
        // names, each with a leading blank.
        Files().Close(rs.giInNum);
        Files().Close(rs.glProNum);
        Files().Close(rs.giNdxNum);
        if (gFilterForm.showFinished)
            gFilterForm.showFinished(" " + Latin(rs.gsInFile), " " + Latin(rs.gsProFile),
                                     " " + Latin(rs.gsNdxFile));
    } catch (const RunTimeError& e) {
        RecordAndReport(e);
    }
}

QString TimeOfDayText() {
    return ClockText(CurrentTimeOfDay());
}

void ShowElapsedTime() {
    RunState& rs = Rs();
    // The panels hold the time of day as the tools wrote it; read back as "hh:mm:ss".
    auto reformat = [](const QString& text) {
        const QString t = text.trimmed();
        // "9:05:30" reads with the first format and "9:05" only with the second. Text that neither
        // reads is kept as its trimmed self.
        QTime time = QTime::fromString(t, "H:m:s");
        if (!time.isValid())
            time = QTime::fromString(t, "H:m");
        return time.isValid() ? ClockText(time).toStdString() : t.toStdString();
    };
    rs.gsStartTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::StartTime) : QString());
    rs.glStartSecs = Time2Num(rs.gsStartTime);
    rs.gsFinishTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::FinishTime) : QString());
    rs.glFinishSecs = Time2Num(rs.gsFinishTime);
    // A negative number from Time2Num is taken as a panel without a time.
    if (rs.glStartSecs < 0 || rs.glFinishSecs < 0) {
        // A panel without a time (cleared by a Cancel): no elapsed time rather than a wrong one.
        rs.glElapsedSecs = 0;
        if (gMain)
            gMain->SetPanelText(MainFace::Panel::Elapsed, "");
        return;
    }
    rs.glElapsedSecs = rs.glFinishSecs - rs.glStartSecs;
    // A run that crosses midnight finishes "before" it started.
    if (rs.glElapsedSecs < 0)
        rs.glElapsedSecs += 24 * 60 * 60;
    if (gMain)
        gMain->SetPanelText(MainFace::Panel::Elapsed, QString::fromStdString(Num2Time(rs.glElapsedSecs)));
}

void GetFilterInputFile() {
    RunState& rs = Rs();
    try {
        FileDialogRequest request;
        request.title = "Open";
        request.filter = "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|";
        request.filterIndex = 1;
        // Repeats until a file that exists and is not refused is chosen. An error from the dialog
        // is the only other way out; the catch then sets giAbort and reports it.
        for (;;) {
            const FileChoice choice = Prompt().OpenFile(request);
            const std::string chosen = ToPath(choice.path);
            rs.glExist = Exist(chosen);
            // A glExist of 0 means not found; the dialog reopens without the previous name.
            if (rs.glExist == 0) {
                request.fileName.clear();
                Prompt().Message("File not found.", "File Open Error", MsgIcon::Exclamation);
                continue;
            }
            // A processed record file, or a capture that one of its own outputs would overwrite.
            if (const std::string refusal = FilterInputRefusal(chosen); !refusal.empty()) {
                Prompt().Message(FromBytes(refusal), "Open File Error", MsgIcon::Exclamation);
                request.fileName.clear();
                continue;
            }
            // Only an accepted choice sets the input file, base name and output names in RunState.
            const FilterOutputNames names = NameFilterOutputs(chosen);
            rs.gsInFile = chosen;
            rs.gsBaseName = names.baseName;
            rs.gsProFile = names.pro;
            rs.gsNdxFile = names.ndx;
            break;
        }
        // The filter form is placed and shown before the main window is disabled, then repainted
        // so it is drawn at once.
        QWidget* form = gFilterForm.window ? gFilterForm.window() : nullptr;
        if (form) {
            PositionForm(form);
            form->show();
        }
        EnableMainWindow(false);
        if (form)
            form->repaint();
    } catch (const RunTimeError& e) {
        rs.giAbort = 1;
        RecordAndReport(e);
        EnableMainWindow(true);
    }
}

void ResetProgressWindows() {
    // The filter form's reset runs first, then the registered resets in the order they were added.
    if (gFilterForm.resetForActivation)
        gFilterForm.resetForActivation();
    for (const auto& reset : ProgressResets())
        reset();
}

void ResetFilterForm() {
    if (gFilterForm.reset)
        gFilterForm.reset();
}

void ShowFieldNavigationError() {
    Prompt().Message("Use TAB key to advance from this field.", "Field Navigation Error",
                     MsgIcon::Exclamation);
}

void ShowZeroRecords() {
    RunState& rs = Rs();
    try {
        Files().CloseQuietly(rs.giInNum);
        Files().CloseQuietly(rs.glProNum);
        Files().CloseQuietly(rs.giWorkNum);
        // The files are closed quietly before deletion, and names still empty are skipped. A
        // failed deletion goes to the error box and the message is not shown.
        for (const std::string* name : {&rs.gsProFile, &rs.gsNdxFile, &rs.gsWorkFile})
            if (!name->empty())
                DeleteIfExists(*name);
        Prompt().Message(
            "The filter has recognized no\r\nrecords.  This can be caused\r\nby mis-matching filters "
            "and\r\nsystems.",
            "Zero Records", MsgIcon::Exclamation);
    } catch (const RunTimeError& e) {
        RecordAndReport(e);
    }
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/:");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    // The extension is looked for in the file name only, never in a folder name.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool FileNameHasPoint(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/:");
    // Only the part after the last separator counts, so "dir.x/file" has no point.
    return path.find('.', sep == std::string::npos ? 0 : sep + 1) != std::string::npos;
}

FilterOutputNames NameFilterOutputs(const std::string& capture) {
    FilterOutputNames names;
    // A name without a point keeps its whole path as the base. With a point the base comes from
    // BaseNameOf, so "cap.ref" gives cap.PRO, cap.NDX, cap.FSC and cap.WRK.
    names.baseName = FileNameHasPoint(capture) ? BaseNameOf(capture) : capture;
    names.pro = names.baseName + ".PRO";
    names.ndx = names.baseName + ".NDX";
    names.fsc = names.baseName + ".FSC";
    names.wrk = names.baseName + ".WRK";
    return names;
}

std::string FilterInputRefusal(const std::string& capture) {
    // Refused when the name has a point and ".PRO" appears anywhere in the path. Each output name
    // is then compared with SameFile, so a capture named "log.NDX" is refused because its index
    // would be log.NDX itself.
    if (FileNameHasPoint(capture) && capture.find(".PRO") != std::string::npos)
        return "Input file must not have .PRO extension.";
    const FilterOutputNames names = NameFilterOutputs(capture);
    for (const std::string* out : {&names.pro, &names.ndx, &names.fsc, &names.wrk})
        if (SameFile(*out, capture))
            return "The capture must not be named like the filter's output files.";
    return {};
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement) {
    // An empty pattern would match at every position without advancing, so the text is left
    // unchanged.
    if (find.empty())
        return;
    std::size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos) {
        text.replace(pos, find.size(), replacement);
        // The search resumes after the inserted text, so a replacement containing the pattern is
        // not replaced again: in "aa", replacing "a" with "ba" gives "baba".
        pos += replacement.size();
    }
}

void ShowServiceErrorBox() {
    // The number and the description go on separate lines; gsErrNum already carries its leading
    // blank for non-negative numbers.
    Prompt().Message("Error number " + Latin(Rs().gsErrNum) + "\r" + Latin(Rs().gsErrDesc), "Error",
                     MsgIcon::Exclamation);
}

} // namespace qb
