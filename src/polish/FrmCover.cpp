/*
 * Runs the header or cover window. Fields and SetFields move the form's contents to and from
 * CoverFields, and LoadCoverSettings and SaveCoverSettings carry those fields to and from the
 * settings section. Save sends the command for the writer the From options pick, and
 * WriteCoverFromLibrary and WriteCoverFromFirm call WriteCover. WriteCover asks for the files,
 * writes through WriteCoverFile inside a RunFrame, and leaves only Okay showing; Okay or Cancel
 * then clear the texts and hide the window. Settings errors go through FailCover.
 */
#include "polish/FrmCover.h"

#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/Settings.h"
#include "records/RecordFileLimit.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/WindowSlot.h"
#include "widgets/CommonDialog.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qb {

// Pairs of a description and a pattern, each part ended by a bar; ChooseFile sets this on the
// shared dialog before every open or save.
const QString kCoverFileList = "All Files (*.*)|*.*|.COV Files|*.cov|.PRO Files|*.PRO|.KEP Files|*.kep|.ORD "
                               "Files|*.ord|.QRY Files|*.QRY|.RNK Files|*.rnk|.SRT Files|*.srt|.REN "
                               "Files|*.ren|.BRK Files|*.brk|.FMT Files|*.fmt|";

namespace {

constexpr int kHelpCover = 135;

// The single cover window, reached through CoverWindow.
WindowSlot<FrmCover> gCover;

template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Sets the options of one group as stored: with none of them true, none is selected.
void SetGroup(QButtonGroup* group, std::initializer_list<std::pair<QRadioButton*, bool>> options) {
    // An exclusive group keeps one button checked, so exclusivity is dropped while the buttons are
    // set; an all-false group then shows no selection.
    group->setExclusive(false);
    for (const auto& [button, on] : options)
        button->setChecked(on);
    group->setExclusive(true);
}

// Multi-line boxes hold typed line breaks as CR LF in the fields and the store.
std::string FromBox(const QPlainTextEdit* box) {
    // Example: a box holding a, a line break and b gives "a\r\nb"; ToBox turns CR LF back into the
    // box's line breaks.
    std::string text = TypedBytes(box->toPlainText());
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

void ToBox(QPlainTextEdit* box, const std::string& text) {
    QString shown = TypedText(text);
    shown.replace("\r\n", "\n");
    box->setPlainText(shown);
}

// Every failure of the cover procedures: the dialog reset and hidden, the main window back, the error on.
[[noreturn]] void FailCover(const RunTimeError& e) {
    // The error is recorded, the form's texts are cleared, the main window is enabled and the
    // dialog is hidden; then the error is rethrown unchanged.
    RecordError(e);
    FrmCover& window = CoverWindow();
    window.ResetCoverForm();
    EnableMainWindow(true);
    window.hide();
    throw e;
}

// The shared dialog with the writers' list, on the type it last showed. A file the user chose to replace
// is replaced: the save dialog's own question is the only one.
std::string ChooseFile(bool save) {
    CommonDialog& dialog = CMDialog1();
    dialog.filter = kCoverFileList;
    return ToPath(save ? dialog.ShowSave(true) : dialog.ShowOpen());
}

void WriteCover(CoverWriter writer) {
    FrmCover& window = CoverWindow();
    RunState& rs = Rs();
    // The writers run in the dialog as the user has it and take no interrupt. A prefix run disables the
    // main window itself, and it stays so until Okay.
    RunFrame frame(
        window,
        {.placement = RunFrame::Options::Placement::AsShown, .disableMain = false, .interruptible = false});
    // Set only when a file dialog is cancelled. It makes the failure handler return to the form
    // instead of abandoning the run.
    bool backToForm = false;
    frame.Guard(
        [&] {
            // The fields and header are taken before any file dialog opens, so the page written is
            // the form as it stood when Save was pressed.
            const CoverFields fields = window.Fields();
            const std::string header = CoverHeaderText(fields, writer);
            frame.ShowWindow();
            window.ShowRunning();
            const std::optional<CoverSave> save = CoverSaveFor(fields);
            try {
                if (save == CoverSave::Prefix || save == CoverSave::PrefixWithBreak) {
                    // Clears the dialog's last name so it opens empty for the input.
                    CMDialog1().fileName.clear();
                    EnableMainWindow(false);
                    // A record file past the limit of one is refused before it is read (its lines counted).
                    for (;;) {
                        // Repeats until the chosen input is within the record-file size limit;
                        // cancelling the dialog throws out of the loop.
                        rs.gsInFile = ChooseFile(false);
                        const std::optional<Refusal> tooLarge = RecordFileSizeRefusal(rs.gsInFile);
                        if (!tooLarge)
                            break;
                        CMDialog1().fileName.clear();
                        Prompt().Message(tooLarge->text, tooLarge->title, MsgIcon::Exclamation);
                    }
                    for (;;) {
                        CMDialog1().fileName.clear();
                        // Repeats until the output names a different file from the input.
                        rs.gsOutFile = ChooseFile(true);
                        CMDialog1().fileName.clear();
                        // Writing the page in front of a file into that same file would destroy it.
                        if (!SameFile(rs.gsOutFile, rs.gsInFile))
                            break;
                        Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
                    }
                } else if (save == CoverSave::SeparateFile) {
                    // A separate file needs only an output name, so no check against an input is
                    // made.
                    rs.gsOutFile = ChooseFile(true);
                }
            } catch (const RunTimeError& e) {
                // A cancelled file dialog goes back to the form with everything the user typed.
                backToForm = e.number() == kErrCancel;
                throw;
            }
            if (save == CoverSave::Prefix || save == CoverSave::PrefixWithBreak) {
                YieldToEventLoop();
                // A name with a point gives BaseNameOf's result; a name without one is taken whole
                // as the base name.
                rs.gsBaseName = FileNameHasPoint(rs.gsOutFile) ? BaseNameOf(rs.gsOutFile) : rs.gsOutFile;
                // The line count lets ShowProgress turn the lines copied into a percentage.
                frame.CountLines(rs.gsInFile);
                window.pnlProgress->setFloodPercent(0);
                window.pnlProgress->show();
                // WriteCoverFile checks the size and the same-file rule again before writing, and
                // raises if either fails.
                WriteCoverFile(header, *save, rs.gsInFile, rs.gsOutFile, frame.Sink());
                window.pnlProgress->setFloodPercent(100);
            } else if (save == CoverSave::SeparateFile) {
                // There is no record file here, so only the header is written.
                WriteCoverFile(header, *save, {}, rs.gsOutFile, frame.Sink());
            }
            // With no save option selected both branches above are skipped, and the form goes
            // straight to Okay with nothing written.
            window.ShowFinished();
            frame.ShowFinished();
        },
        [&] {
            // A cancelled dialog keeps everything the user typed. Any other failure abandons the
            // run and enables the main window.
            if (backToForm) {
                window.ReturnToEditing();
                return;
            }
            frame.Abandon();
            EnableMainWindow(true);
        });
}

} // namespace

FrmCover::FrmCover() : ProgressWindow(Qt::Dialog, {.interruptible = false, .okayWhenIdle = false}) {
    setObjectName("frmCover");
    setWindowTitle("Header/Cover");
    setProperty(kHelpTopicProperty, kHelpCover);
    setMouseTracking(true);

    Panel3D1 = Named(new Panel3D(this, Panel3D::Bevel::Raised), "Panel3D1");
    optRequester = Named(new QRadioButton("Requester", Panel3D1), "optRequester");
    optClient = Named(new QRadioButton("Client", Panel3D1), "optClient");
    txtTo = Named(new QLineEdit(this), "txtTo");
    Panel3D2 = Named(new Panel3D(this, Panel3D::Bevel::Raised), "Panel3D2");
    optLibrary = Named(new QRadioButton("Library", Panel3D2), "optLibrary");
    optSearcher = Named(new QRadioButton("Searcher", Panel3D2), "optSearcher");
    optFirm = Named(new QRadioButton("Research Firm", Panel3D2), "optFirm");
    txtFrom_1 = Named(new QLineEdit(this), "txtFrom_1");
    txtFrom_2 = Named(new QLineEdit(this), "txtFrom_2");
    txtFrom_3 = Named(new QLineEdit(this), "txtFrom_3");
    txtSubject = Named(new QLineEdit(this), "txtSubject");
    txtDate = Named(new QLineEdit(this), "txtDate");
    txtJobNo = Named(new QLineEdit(this), "txtJobNo");
    txtDatabase = Named(new QPlainTextEdit(this), "txtDatabase");
    txtMemo = Named(new QPlainTextEdit(this), "txtMemo");
    // Tab moves focus out of the two long boxes instead of typing a tab.
    for (QPlainTextEdit* box : {txtDatabase, txtMemo}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
    }
    pnl3DSaveOptions = Named(new Panel3D(this, Panel3D::Bevel::Raised), "pnl3DSaveOptions");
    optPrefix = Named(new QRadioButton("Prefix to File", pnl3DSaveOptions), "optPrefix");
    optPrefixWithBreak =
        Named(new QRadioButton("Prefix with Page Break", pnl3DSaveOptions), "optPrefixWithBreak");
    optSepFile = Named(new QRadioButton("Separate File", pnl3DSaveOptions), "optSepFile");
    cmdSave = MakeButton(this, "cmdSave", "Save");
    cmdSaveIni = MakeButton(this, "cmdSaveIni", "");
    cmdSaveIni->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdSaveIni->setToolTip("Save current settings");
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    cmdHelp = MakeButton(this, "cmdHelp", "Help");
    // The filter gives these buttons and the save-options panel their status hints on hover.
    for (QPushButton* button : {cmdSave, cmdSaveIni, cmdOkay, cmdCancel, cmdHelp})
        button->installEventFilter(this);
    pnl3DSaveOptions->setMouseTracking(true);
    pnl3DSaveOptions->installEventFilter(this);
    pnlProgress = Named(new Panel3D(this), "pnlProgress");
    pnlProgress->setFloodMode(true);

    // Each group keeps its options exclusive on the form, as Select does for stored values.
    toGroup_ = new QButtonGroup(this);
    fromGroup_ = new QButtonGroup(this);
    saveGroup_ = new QButtonGroup(this);
    for (QRadioButton* b : {optRequester, optClient})
        toGroup_->addButton(b);
    for (QRadioButton* b : {optLibrary, optSearcher, optFirm})
        fromGroup_->addButton(b);
    for (QRadioButton* b : {optPrefix, optPrefixWithBreak, optSepFile})
        saveGroup_->addButton(b);

    auto* toBox = new QVBoxLayout(Panel3D1);
    toBox->addWidget(optRequester);
    toBox->addWidget(optClient);
    auto* fromBox = new QVBoxLayout(Panel3D2);
    fromBox->addWidget(optLibrary);
    fromBox->addWidget(optSearcher);
    fromBox->addWidget(optFirm);
    auto* saveBox = new QVBoxLayout(pnl3DSaveOptions);
    saveBox->addWidget(optPrefix);
    saveBox->addWidget(optPrefixWithBreak);
    saveBox->addWidget(optSepFile);

    // Rows, top to bottom: To, three From lines, Subject, Date with Job No., the two long boxes
    // with their labels, then the save options beside the progress panel and the buttons.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Panel3D1, 0, 0);
    grid->addWidget(txtTo, 0, 1, 1, 3, Qt::AlignTop);
    grid->addWidget(Panel3D2, 1, 0, 3, 1);
    grid->addWidget(txtFrom_1, 1, 1, 1, 3);
    grid->addWidget(txtFrom_2, 2, 1, 1, 3);
    grid->addWidget(txtFrom_3, 3, 1, 1, 3);
    grid->addWidget(Named(new QLabel("Subject:", this), "lblSubject"), 4, 0);
    grid->addWidget(txtSubject, 4, 1, 1, 3);
    grid->addWidget(Named(new QLabel("Date:", this), "lblDate"), 5, 0);
    grid->addWidget(txtDate, 5, 1);
    grid->addWidget(Named(new QLabel("Job No.:", this), "lblJobNo"), 5, 2);
    grid->addWidget(txtJobNo, 5, 3);
    grid->addWidget(Named(new QLabel("Database(s) / Date(s) Searched", this), "lblDatabase"), 6, 0, 1, 4);
    grid->addWidget(txtDatabase, 7, 0, 1, 4);
    grid->addWidget(Named(new QLabel("Memo:", this), "lblMemo"), 8, 0, 1, 4);
    grid->addWidget(txtMemo, 9, 0, 1, 4);
    grid->addWidget(pnl3DSaveOptions, 10, 0, 2, 1);
    grid->addWidget(pnlProgress, 10, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdSave, cmdSaveIni, cmdOkay, cmdCancel, cmdHelp})
        buttons->addWidget(button);
    grid->addLayout(buttons, 11, 1, 1, 3, Qt::AlignBottom);
    // The size is given in twips and converted to pixels on each axis.
    resize(TwipsToPixelsX(7800), TwipsToPixelsY(7400));

    connect(cmdSave, &QPushButton::clicked, this, &FrmCover::cmdSave_Click);
    connect(cmdSaveIni, &QPushButton::clicked, this, &FrmCover::cmdSaveIni_Click);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmCover::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmCover::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmCover::cmdHelp_Click);
    // In the editing state the close box and Esc press Cancel; during a run there is no way out but the
    // run's end, and after it they press Okay.
    SetEntryCancelButton(cmdCancel);

    CenterForm(this);
    // Starts in the editing state, with every text empty and the progress panel hidden.
    ResetCoverForm();
}

// Reads every option and text, the date included; FromBox gives the long fields CR LF line ends.
CoverFields FrmCover::Fields() const {
    CoverFields f;
    f.toRequester = optRequester->isChecked();
    f.toClient = optClient->isChecked();
    f.fromLibrary = optLibrary->isChecked();
    f.fromSearcher = optSearcher->isChecked();
    f.fromFirm = optFirm->isChecked();
    f.savePrefix = optPrefix->isChecked();
    f.savePrefixWithBreak = optPrefixWithBreak->isChecked();
    f.saveSepFile = optSepFile->isChecked();
    f.to = TypedBytes(txtTo->text());
    f.from1 = TypedBytes(txtFrom_1->text());
    f.from2 = TypedBytes(txtFrom_2->text());
    f.from3 = TypedBytes(txtFrom_3->text());
    f.subject = TypedBytes(txtSubject->text());
    f.date = TypedBytes(txtDate->text());
    f.jobNo = TypedBytes(txtJobNo->text());
    f.database = FromBox(txtDatabase);
    f.memo = FromBox(txtMemo);
    return f;
}

// Sets the options and the stored texts but not the date, which showEvent fills each time the
// window is shown.
void FrmCover::SetFields(const CoverFields& f) {
    SetGroup(toGroup_, {{optRequester, f.toRequester}, {optClient, f.toClient}});
    SetGroup(fromGroup_, {{optLibrary, f.fromLibrary}, {optSearcher, f.fromSearcher}, {optFirm, f.fromFirm}});
    SetGroup(saveGroup_, {{optPrefix, f.savePrefix},
                          {optPrefixWithBreak, f.savePrefixWithBreak},
                          {optSepFile, f.saveSepFile}});
    txtTo->setText(TypedText(f.to));
    txtFrom_1->setText(TypedText(f.from1));
    txtFrom_2->setText(TypedText(f.from2));
    txtFrom_3->setText(TypedText(f.from3));
    txtSubject->setText(TypedText(f.subject));
    txtJobNo->setText(TypedText(f.jobNo));
    ToBox(txtDatabase, f.database);
    ToBox(txtMemo, f.memo);
}

void FrmCover::ResetCoverForm() {
    // Clears the texts, the date included, but leaves the option buttons as they are, so the next
    // opening keeps the last choices.
    for (QLineEdit* box : {txtDate, txtJobNo, txtFrom_1, txtFrom_2, txtFrom_3, txtTo, txtSubject})
        box->clear();
    txtDatabase->clear();
    txtMemo->clear();
    RunState& rs = Rs();
    // The base and output names of the last run are forgotten along with the form.
    rs.gsBaseName.clear();
    rs.gsOutFile.clear();
    ShowEditingButtons();
    pnlProgress->setFloodPercent(0);
    pnlProgress->hide();
    txtTo->setFocus();
}

void FrmCover::ShowEditingButtons() {
    // Okay goes first: a button shown beside it would lay the row out for all five at once, and the dialog
    // would keep that width.
    cmdOkay->hide();
    for (QPushButton* button : {cmdSave, cmdCancel, cmdHelp, cmdSaveIni})
        button->show();
}

void FrmCover::ReturnToEditing() {
    // Back to idle after a cancelled dialog: the editing buttons return, the progress panel goes,
    // and the texts stay as typed.
    setPhase(Phase::Idle);
    ShowEditingButtons();
    pnlProgress->hide();
    EnableMainWindow(true); // enabled as at the opening; the dialog stays in front of it
    activateWindow();
    cmdSave->setFocus();
}

void FrmCover::ShowRunning() {
    // Hides the four editing buttons; Okay stays hidden from the editing state until ShowFinished.
    for (QPushButton* button : {cmdSave, cmdCancel, cmdHelp, cmdSaveIni})
        button->hide();
}

void FrmCover::ShowFinished() {
    ShowRunning();
    cmdOkay->show();
    TakeFocusOn(cmdOkay);
}

void FrmCover::cmdSave_Click() {
    // With none of the From options selected, no command is sent.
    const std::optional<CoverWriter> writer = CoverWriterFor(Fields());
    if (writer == CoverWriter::Library)
        DoCommand(kCmdWriteCoverFromLibrary);
    else if (writer == CoverWriter::Firm)
        DoCommand(kCmdWriteCoverFromFirm);
}

void FrmCover::cmdSaveIni_Click() {
    DoCommand(kCmdSaveCoverSettings);
}

void FrmCover::cmdOkay_Click() {
    ResetCoverForm();
    EnableMainWindow(true);
    setPhase(Phase::Idle);
    hide();
}

void FrmCover::cmdCancel_Click() {
    // Cancel does exactly what Okay does: the texts are cleared, the main window is enabled and
    // the window is hidden.
    cmdOkay_Click();
}

void FrmCover::cmdHelp_Click() {
    // Shows the help topic of the focused widget, or of the window when nothing has focus.
    ShowHelpTopic(HelpTopicOf(focusWidget() ? focusWidget() : this));
}

void FrmCover::showEvent(QShowEvent* event) {
    // Fills the date anew at every showing, in CoverDateText's month-name form.
    const QDate today = QDate::currentDate();
    txtDate->setText(QString::fromStdString(CoverDateText(today.year(), today.month(), today.day())));
    ProgressWindow::showEvent(event);
}

void FrmCover::ShowProgress(std::int64_t lines, std::int64_t, std::int64_t lineCount) {
    // lineCount comes from the frame's CountLines before the copy; the middle value is not used
    // here.
    pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
    pnlProgress->repaint();
}

void FrmCover::ResetForRun() {
    ResetCoverForm();
}

bool FrmCover::eventFilter(QObject* watched, QEvent* event) {
    // Hovering a button sets its status hint; hovering the save-options panel clears it.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == cmdSave)
            SetStatusHint(this,
                          "Write the header or cover page to disk with the currently selected options.");
        else if (watched == cmdCancel)
            SetStatusHint(this, "Quit without saving any header or cover page.");
        else if (watched == cmdSaveIni)
            SetStatusHint(this,
                          "Save current settings of Requester/Client, Library/Searcher/Research Firm, etc.");
        else if (watched == pnl3DSaveOptions)
            SetStatusHint(this, "");
    }
    return ProgressWindow::eventFilter(watched, event);
}

void FrmCover::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking on the window makes movement over its background clear any hint a button
    // left.
    SetStatusHint(this, "");
    ProgressWindow::mouseMoveEvent(event);
}

FrmCover& CoverWindow() {
    return gCover.Get();
}

void LoadCoverSettings() {
    FrmCover& window = CoverWindow();
    try {
        window.SetFields(CoverFieldsFromStore([](const char* key) -> std::optional<std::string> {
            // A null value means the key is absent and its default applies; a key stored empty
            // reads as an empty string.
            const QString value = GetSetting(kCoverSection, key, QString());
            if (value.isNull())
                return std::nullopt;
            return TypedBytes(value);
        }));
    } catch (const RunTimeError& e) {
        FailCover(e);
    }
}

void SaveCoverSettings() {
    FrmCover& window = CoverWindow();
    try {
        StoreCoverFields(window.Fields(), [](const char* key, const std::string& value) {
            // Each of the sixteen values goes to the cover section as text.
            SaveSetting(kCoverSection, key, TypedText(value));
        });
    } catch (const RunTimeError& e) {
        FailCover(e);
    }
}

void WriteCoverFromLibrary() {
    WriteCover(CoverWriter::Library);
}

void WriteCoverFromFirm() {
    WriteCover(CoverWriter::Firm);
}

} // namespace qb
