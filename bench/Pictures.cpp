// quillbrook-pictures: the README's pictures, made by the program's own windows.
//   quillbrook-pictures CAPTURE FOLDER
// Filters CAPTURE (an STN session) and sifts its records as a user would, through DoCommand with scripted
// answers, offscreen, and saves what the windows show in FOLDER: main-window.png (the main window at start)
// and sifter.png (the sifter on record 2, kept to noise.kep). The same windows make the same pictures: one
// screen of fixed size, one face, a fixed clock, no stored settings, a fixed working folder. A message box
// on the way, which a user would have seen, fails the run rather than be answered unseen.
#include "content/FrmKeepFile.h"
#include "content/FrmSift.h"
#include "content/Sifter.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "shell/Commands.h"
#include "shell/FrmMain.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

// The folder the pictures' runs work in; its path shows in the sifter, so it is the same on every run.
const char* const kWorkFolder = "/tmp/quillbrook-pictures";

[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "quillbrook-pictures: %s\n", qPrintable(why));
    std::exit(1);
}

// A folder of our own to work in, emptied of what an earlier run left: never a link, nor another user's.
void MakeWorkFolder() {
    const QFileInfo info(kWorkFolder);
    if (info.exists() || info.isSymLink()) {
        if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
            Fail(QString("%1 is there and is not a folder of ours").arg(kWorkFolder));
        if (!QDir(kWorkFolder).removeRecursively())
            Fail(QString("cannot empty %1").arg(kWorkFolder));
    }
    if (!QDir().mkpath(kWorkFolder))
        Fail(QString("cannot make %1").arg(kWorkFolder));
}

// One screen of the size the README's windows were tried at, so that placement and sizes never follow the
// machine the pictures are made on; and nothing of the environment scales or restyles them.
void FixTheScreen() {
    const QString screens = QString(kWorkFolder) + "/screen.json";
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024, "height": 700,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        Fail("cannot write " + screens);
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screens));
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE",
                             "QT_QPA_PLATFORMTHEME", "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(name);
    // Settings, journals and state of these runs stay in the work folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString(kWorkFolder) + "/config"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(QString(kWorkFolder) + "/state"));
}

// Answers the Keep dialog with a name when it shows: it runs its own modal loop inside the command.
class KeepDialogAnswer : public QObject {
public:
    explicit KeepDialogAnswer(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    bool answered = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<qb::FrmKeepFile*>(watched) : nullptr;
        if (dialog && !answered) {
            answered = true;
            QMetaObject::invokeMethod(
                dialog,
                [dialog, name = name_] {
                    dialog->txtKeepFile->setText(name);
                    dialog->cmdOkay->click();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString name_;
};

// The finished run's window of that name, closed with its Okay as the user closes it.
void PressOkay(const char* windowName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == windowName && w->isVisible())
            if (auto* okay = w->findChild<QPushButton*>("cmdOkay"); okay && okay->isVisible()) {
                okay->click();
                return;
            }
    Fail(QString("%1 shows no Okay").arg(windowName));
}

void Save(QWidget& window, const QString& path, const qb::ScriptedPrompts& prompts) {
    if (!prompts.messages.empty())
        Fail(QString("the run showed \"%1\": %2")
                 .arg(prompts.messages.front().title, prompts.messages.front().text));
    QApplication::processEvents();
    if (!window.grab().save(path, "PNG"))
        Fail("cannot write " + path);
    std::printf("%s %dx%d\n", qPrintable(path), window.width(), window.height());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillbrook-pictures CAPTURE FOLDER\n");
        return 2;
    }
    const QString capture = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const QString folder = QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath();
    if (!QFileInfo(capture).isFile())
        Fail("no capture at " + capture);
    if (!QDir().mkpath(folder))
        Fail("cannot make " + folder);
    MakeWorkFolder();
    FixTheScreen();

    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillbrook");
    // As start-up sets it, in a face named rather than found; a steady caret.
    QFont face("DejaVu Sans");
    face.setPointSizeF(qb::kDesignPointSize);
    QApplication::setFont(face);
    QApplication::setCursorFlashTime(0);
    qb::UseSettingsFolder(QString(kWorkFolder) + "/config");
    qb::SetTimeOfDaySource([] { return QTime(9, 30, 0); });
    qb::ScriptedPrompts prompts;
    qb::SetPrompts(&prompts);
    qb::SetErrorReporter([](const QString& text) { Fail("the run reported: " + text); });
    qb::InstallCommandTable();

    const QString work = kWorkFolder;
    const QString name = QFileInfo(capture).fileName();
    const QString base = QFileInfo(capture).completeBaseName();
    if (!QFile::copy(capture, work + "/" + name) || !QDir::setCurrent(work))
        Fail("cannot copy the capture to " + work);

    // The main window as the user first sees it.
    qb::FrmMain& main = qb::MainWindow();
    main.show();
    qb::MainWindowHandedBack();
    main.Timer1_Timer();
    Save(main, folder + "/main-window.png", prompts);

    // Filter > STN.
    prompts.AnswerFile(work + "/" + name);
    qb::DoCommand(qb::kCmdFilterSTN);
    PressOkay("frmFilter");

    // Content > Sift: record 1 kept to noise.kep through the Keep dialog, record 2 by Keep Express, and back
    // to record 2.
    prompts.AnswerFile(work + "/" + base + ".PRO");
    qb::DoCommand(qb::kCmdOpenSifter);
    if (!qb::SifterIsOpen())
        Fail("the sifter did not open");
    KeepDialogAnswer keepAs("noise.kep");
    qb::DoCommand(qb::kCmdKeepRecord);
    if (!keepAs.answered)
        Fail("Keep asked for no keep file");
    qb::DoCommand(qb::kCmdKeepExpress);
    qb::GoToPreviousRecord();
    Save(qb::SifterWindow(), folder + "/sifter.png", prompts);

    // Out of the sifter without writing, and the folder gone.
    prompts.AnswerMessage(qb::MsgAnswer::No);
    qb::ExitSifter();
    QDir::setCurrent(QDir::tempPath());
    QDir(work).removeRecursively();
    return 0;
}
