/*
 * Builds the startup working-directory dialog and the directory tree it browses. DirListBox wraps
 * a file-system model restricted to folders and drives and shows only the name column. It keeps
 * path_ and its current item in step both ways: setPath selects the item, selecting an item calls
 * setPath, and each real change emits Change. FrmSettings mirrors every Change into txtWorkingDir,
 * so the text box follows the tree while the user may still type over it. Save checks that the
 * typed directory exists, stores the settings and re-enables the main window; Cancel only
 * re-enables it.
 */
#include "shell/FrmSettings.h"
#include "run/Dispatcher.h"

#include "platform/FileText.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "run/Services.h"
#include "run/WindowSlot.h"
#include "shell/Startup.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <sys/stat.h>

namespace qb {

FrmSettings& SettingsDialog() {
    static WindowSlot<FrmSettings> dialog;
    return dialog.Get();
}

// The model is parented to the view, so the view owns it.
DirListBox::DirListBox(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this)) {
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    setModel(model_);
    // Column 0 holds the folder name; the size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setUniformRowHeights(true);
    // The folders are read in the background: show the current one once its parent is read.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // Clicking an item re-enters setPath; because that index is already current, setPath only
        // records the path and emits Change.
        if (index.isValid())
            setPath(model_->filePath(index));
    });
}

void DirListBox::setPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // Returning early on an unchanged path stops the loop between setPath and currentChanged and
    // keeps Change from firing twice.
    if (clean == path_)
        return;
    path_ = clean;
    const QModelIndex index = model_->index(clean);
    // A path the model has no item for leaves the selection alone; path_ still changes and Change
    // is still emitted.
    if (index.isValid() && currentIndex() != index) {
        setCurrentIndex(index);
        scrollTo(index);
    }
    emit Change();
}

FrmSettings::FrmSettings(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setProperty(kHelpTopicProperty, 141);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetClientTwips(this, 5160, 3750);
    UseDesignFont(this);

    Frame3D1 = new QGroupBox(" Startup Working Directory ", this);
    Frame3D1->setObjectName("Frame3D1");
    PlaceTwips(Frame3D1, 150, 195, 3915, 3345);
    // The frame's controls are placed inside it (their places are within the frame).
    txtWorkingDir = new QLineEdit(Frame3D1);
    txtWorkingDir->setObjectName("txtWorkingDir");
    PlaceTwips(txtWorkingDir, 210, 360, 3465, 285);
    dir1 = new DirListBox(Frame3D1);
    dir1->setObjectName("dir1");
    PlaceTwips(dir1, 195, 780, 3495, 1380);
    Panel3D3 = new Panel3D(Frame3D1);
    Panel3D3->setObjectName("Panel3D3");
    PlaceTwips(Panel3D3, 210, 2370, 3495, 735);
    optLastDir = new QRadioButton("Use Last Working Directory", Panel3D3);
    optLastDir->setObjectName("optLastDir");
    PlaceTwips(optLastDir, 90, 75, 3300, 285);
    optUserOverride = new QRadioButton("Override with User-specified Directory", Panel3D3);
    optUserOverride->setObjectName("optUserOverride");
    PlaceTwips(optUserOverride, 90, 375, 3300, 285);
    optLastDir->setChecked(true);
    for (QRadioButton* option : {optLastDir, optUserOverride}) {
        QFont narrow = option->font();
        narrow.setStretch(QFont::SemiCondensed);
        option->setFont(narrow);
        // Widens each option to the panel's width less 150 twips (3495 - 150 = 3345), so it ends
        // at 90 + 3345 = 3435, inside the panel.
        option->resize(TwipsToPixelsX(3495 - 150), option->height());
    }

    cmdSave = new QPushButton("Save", this);
    cmdSave->setObjectName("cmdSave");
    PlaceTwips(cmdSave, 4260, 590, 750, 825);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    PlaceTwips(cmdCancel, 4260, 1410, 750, 825);

    // F1 opens the dialog's own help topic; the main window behind it is disabled and cannot answer.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        // A focused control with no topic of its own (0) falls back to the dialog's topic, 141.
        const int topic = HelpTopicOf(focusWidget());
        ShowHelpTopic(topic ? topic : HelpTopicOf(this));
    });

    connect(dir1, &DirListBox::Change, this, [this] { ShowDirectory(dir1->path()); });
    connect(cmdSave, &QPushButton::clicked, this, &FrmSettings::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmSettings::cmdCancel_Click);
}

void FrmSettings::ShowDirectory(const QString& path) {
    txtWorkingDir->setText(ShownText(ToPath(path)));
}

QString FrmSettings::ChosenDirectory() const {
    return ChosenFileName(txtWorkingDir->text().trimmed());
}

void FrmSettings::showEvent(QShowEvent* event) {
    // setPath emits nothing when the folder equals the last one shown; the explicit ShowDirectory
    // call below still overwrites any text typed during the previous showing.
    dir1->setPath(CurrentFolder());
    ShowDirectory(dir1->path());
    QDialog::showEvent(event);
}

void FrmSettings::cmdSave_Click() {
    // A directory that does not exist would only fail the next start: refuse it now.
    const QString chosen = ChosenDirectory();
    struct stat st {};
    // An empty entry skips the check and goes on to be saved. Otherwise stat is given the path's
    // bytes from ToPath, and a missing entry or a non-directory is refused.
    if (!chosen.isEmpty() && (::stat(ToPath(chosen).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        Prompt().Message(MissingDirectoryText(txtWorkingDir->text().trimmed()), "Startup Directory Error",
                         MsgIcon::Exclamation);
        txtWorkingDir->setFocus();
        return;
    }
    try {
        SaveWorkDirSettings();
    } catch (const RunTimeError& e) {
        // The settings store could not be written; the dialog stays open so the user may try again.
        ReportError(e, ErrorShown::Box);
        return;
    }
    // Reached only after a successful save; a refusal or a store error returns earlier and leaves
    // the main window disabled.
    EnableMainWindow(true);
    hide();
}

void FrmSettings::cmdCancel_Click() {
    EnableMainWindow(true);
    hide();
}

} // namespace qb
