#include "content/RecordFileChoice.h"

#include "content/FrmIndexing.h"
#include "content/IndexedRecords.h"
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

std::string LastExtension(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (sep != std::string::npos && dot < sep) ? std::string()
                                                                               : path.substr(dot);
}

std::optional<RecordFileRefusal> RefuseRecordFile(const std::string& path, const QString& toolLine) {
    const QString shown = FromPath(path);
    const std::string extension = LastExtension(path);
    const bool pickedIndex = extension == ".NDX";
    if (!pickedIndex && extension != ".PRO")
        return RecordFileRefusal{QStringList{"The file you specified is", shown, "", toolLine,
                                             "a .PRO (processed by filter) file",
                                             "or a .NDX (index of a .PRO) file."}
                                     .join("\r\n"),
                                 "Not a .PRO or .NDX File", false};
    if (ReadableFileLength(path) == 0)
        return RecordFileRefusal{shown + "\r\nis a zero-length file.", "Zero-Length File", false};
    const std::string pro = pickedIndex ? BaseNameOf(path) + ".PRO" : path;
    if (pickedIndex && Exist(path) == 0)
        return RecordFileRefusal{".NDX file not found.", "File Open Error", false};
    if (Exist(pro) == 0)
        return RecordFileRefusal{".PRO file not found.", "File Open Error", false};
    if (pickedIndex) {
        if (!IndexFitsRecordFile(path, pro))
            return RecordFileRefusal{"The index\r\n" + shown + "\r\ndoes not fit the record file\r\n" +
                                         FromPath(pro) + ".",
                                     "File Format Error", true};
        return std::nullopt;
    }
    const std::string index = IndexNameFor(pro);
    if (SameFile(index, pro))
        return RecordFileRefusal{"The index " + FromPath(index) + " would replace its own record file.",
                                 "File Open Error", false};
    return std::nullopt;
}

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
            const std::int64_t entries = IndexEntryCount(rs.gsNdxFile);
            if (entries > INT32_MAX)
                RaiseError(kErrOverflow);
            rs.glNumRecs = static_cast<std::int32_t>(entries);
        }
        return pickedIndex ? RecordFileChosen::Index : RecordFileChosen::RecordFile;
    }
}

} // namespace qb
