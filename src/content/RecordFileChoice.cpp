#include "content/RecordFileChoice.h"

#include "content/FrmIndexing.h"
#include "content/IndexedRecords.h"
#include "content/RecordIndexBuilder.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace qb {

namespace {

constexpr const char* kChoiceFilter = ".PRO & .NDX Files|*.PRO;*.NDX|.PRO Files|*.PRO|.NDX Files|*.NDX|"
                                      "All Files (*.*)|*.*|";

// The common dialog keeps the last file name from one use to the next; refusals empty it.
QString& DialogFileName() {
    static QString name;
    return name;
}

void EmptyChoiceNames() {
    RunState& rs = Rs();
    rs.gsInFile.clear();
    rs.gsBaseName.clear();
    rs.gsProFile.clear();
    rs.gsNdxFile.clear();
    DialogFileName().clear();
}

void Refuse(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Exclamation) {
    EmptyChoiceNames();
    Prompt().Message(text, title, icon);
}

} // namespace

RecordFileChosen ChooseRecordFile(const RecordFileChoiceSteps& steps) {
    RunState& rs = Rs();
    for (;;) {
        if (steps.beforeDialog)
            steps.beforeDialog();
        FileDialogRequest request;
        request.title = "Open";
        request.filter = kChoiceFilter;
        request.filterIndex = 1;
        request.fileName = DialogFileName();
        const FileChoice choice = Prompt().OpenFile(request);
        DialogFileName() = choice.path;
        rs.gsInFile = ToPath(choice.path);

        if (const std::optional<RecordFileRefusal> refusal = RefuseRecordFile(rs.gsInFile, steps.toolLine)) {
            Refuse(refusal->text, refusal->title,
                   refusal->critical ? MsgIcon::Critical : MsgIcon::Exclamation);
            continue;
        }
        const bool pickedIndex = LastExtension(rs.gsInFile) == ".NDX";
        if (pickedIndex) {
            rs.gsBaseName = BaseNameOf(rs.gsInFile);
            rs.gsNdxFile = rs.gsInFile;
            rs.gsProFile = rs.gsBaseName + ".PRO";
        } else {
            rs.gsProFile = rs.gsInFile;
        }
        QCoreApplication::processEvents();
        if (!pickedIndex) {
            if (steps.beforeBuild)
                steps.beforeBuild();
            BuildRecordIndex();
            if (rs.giCancel == 1) {
                rs.giCancel = 0;
                EmptyChoiceNames();
                return RecordFileChosen::Abandoned;
            }
        }
        if (steps.countRecords) {
            rs.glNumRecs = Narrow<std::int32_t>(IndexEntryCount(rs.gsNdxFile));
        }
        return pickedIndex ? RecordFileChosen::Index : RecordFileChosen::RecordFile;
    }
}

} // namespace qb
