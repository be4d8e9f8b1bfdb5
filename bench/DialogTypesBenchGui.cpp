// dialog-pik and dialog-sep through their windows: the capture chosen in the open dialog, the count and
// each row's values typed into the window as keys, then Begin, and Okay at the end. A message the window
// shows while it is filled in or at Begin is its refusal (exit 4).
#include "BenchTools.h"
#include "DialogTypesArgs.h"

#include "filters/DialogTypes.h"
#include "filters/FrmTypeChoice.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace {

using qbbench::Refused;
using qbbench::RunResult;

// Types text into box as keys, each pressed and released. A character no key gives (a byte of a file name
// that is not UTF-8, which the name conversion holds as a character of its own) goes in as pasted.
void TypeKeys(QLineEdit* box, const QString& text) {
    for (const QChar ch : text) {
        const QString t(ch);
        const int key = ch == u'\r' ? Qt::Key_Return : 0;
        if (ch.isPrint() || key) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
            QApplication::sendEvent(box, &press);
        } else {
            box->insert(t);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(box, &release);
    }
}

// The count as the user gives it: the text in the box, then a key released there (the count check).
void GiveCount(QLineEdit* box, const std::string& count) {
    box->setText(QString::fromStdString(count));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

long long PanelNumber(const qb::Panel3D* panel) {
    return std::atoll(panel->caption().trimmed().toLatin1().constData());
}

// Runs body with scripted prompts: the open dialog answered with capture, every message recorded.
class GuiRun {
public:
    explicit GuiRun(const std::string& capture) {
        prompts_.AnswerFile(qb::FromPath(capture));
        qb::SetPrompts(&prompts_);
        qb::SetErrorReporter([this](const QString&) { failed_ = true; });
    }
    ~GuiRun() {
        qb::SetPrompts(nullptr);
        qb::SetErrorReporter({});
    }
    GuiRun(const GuiRun&) = delete;
    GuiRun& operator=(const GuiRun&) = delete;

    // Raises what the run so far has shown: an error, a refusal; true when it showed "Zero Records".
    bool CheckMessages() {
        if (failed_)
            throw qb::RunTimeError(std::atoi(qb::Rs().gsErrNum.c_str()), qb::Rs().gsErrDesc);
        for (const auto& shown : prompts_.messages) {
            if (shown.title == "Zero Records")
                return true;
            if (shown.text == "File not found.") // the open dialog asked again and was cancelled
                qb::RaiseError(qb::kErrFileNotFound);
            // A box without a title of its own shows the program's name.
            throw Refused{shown.title.isEmpty() ? "Quillbrook" : qb::TypedBytes(shown.title),
                          qb::TypedBytes(shown.text)};
        }
        return false;
    }

private:
    qb::ScriptedPrompts prompts_;
    bool failed_ = false;
};

template <class Form> void OpenWindow(GuiRun& run, int command, Form* (*loaded)()) {
    qb::DoCommand(command);
    run.CheckMessages();
    Form* form = loaded();
    if (!form || !form->isVisible())
        throw qb::RunTimeError(qb::kErrCancel);
}

long long KeptRecords(const qb::FrmTypeChoice& form) {
    long long kept = 0;
    for (const qb::Panel3D* odometer : form.pnlTypeOdom)
        kept += PanelNumber(odometer);
    return kept;
}

RunResult PikGui(const std::vector<std::string>& args) {
    const qbbench::DialogTypesChoice c = qbbench::ParseDialogTypesArgs(args, false);
    GuiRun run(c.capture);
    OpenWindow(run, qb::kCmdGetPikInputFile, qb::LoadedPikTypes);
    qb::FrmPikTypes& form = *qb::LoadedPikTypes();
    GiveCount(form.txtHowManyTypes, qbbench::DialogTypesCount(c));
    for (std::size_t k = 0; k < c.types.size() && k < qb::kDialogTypeSlots; ++k)
        TypeKeys(form.txtType[k], qb::TypedText(c.types[k]));
    run.CheckMessages();
    form.cmdBegin->click();
    RunResult out;
    out.zeroRecords = run.CheckMessages();
    if (out.zeroRecords)
        return out;
    if (!form.cmdOkay->isEnabled())
        throw qb::RunTimeError(qb::kErrCancel);
    out.lines = PanelNumber(form.pnlLineOdom);
    out.records = KeptRecords(form);
    out.bytes = qb::FileSize(qb::ToPath(form.pnlProFile->caption()));
    form.cmdOkay->click();
    return out;
}

RunResult SepGui(const std::vector<std::string>& args) {
    const qbbench::DialogTypesChoice c = qbbench::ParseDialogTypesArgs(args, true);
    GuiRun run(c.capture);
    OpenWindow(run, qb::kCmdGetSepInputFile, qb::LoadedSepTypes);
    qb::FrmSepTypes& form = *qb::LoadedSepTypes();
    GiveCount(form.txtHowManyTypes, qbbench::DialogTypesCount(c));
    for (std::size_t k = 0; k < c.types.size() && k < qb::kDialogTypeSlots; ++k) {
        TypeKeys(form.txtType[k], qb::TypedText(c.types[k]));
        // A name's bytes, as given on the command line, through the file-name conversion the window reads
        // the box with.
        TypeKeys(form.txtFile[k], qb::FromPath(c.names[k]));
        run.CheckMessages();
    }
    form.cmdBegin->click();
    RunResult out;
    out.zeroRecords = run.CheckMessages();
    if (out.zeroRecords)
        return out;
    if (!form.cmdOkay->isVisible())
        throw qb::RunTimeError(qb::kErrCancel);
    out.lines = PanelNumber(form.pnlLineOdom);
    out.records = KeptRecords(form);
    for (const qb::TypeFileRow& row : form.ChosenRows())
        if (qb::Exist(row.name + ".PRO") == -1)
            out.bytes += qb::FileSize(row.name + ".PRO");
    form.cmdOkay->click();
    return out;
}

const qbbench::BenchToolRegistration kWindows(qbbench::BenchToolRegistration::Side::Windows,
                                              [](std::vector<qbbench::BenchTool>& tools) {
                                                  for (qbbench::BenchTool& tool : tools) {
                                                      if (tool.name == "dialog-pik")
                                                          tool.gui = PikGui;
                                                      else if (tool.name == "dialog-sep")
                                                          tool.gui = SepGui;
                                                  }
                                              });

} // namespace
