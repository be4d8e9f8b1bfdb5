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

        const std::string extension = LastExtension(rs.gsInFile);
        const bool pickedIndex = extension == ".NDX";
        if (!pickedIndex && extension != ".PRO") {
            Refuse(QStringList{"The file you specified is", choice.path, "", steps.toolLine,
                               "a .PRO (processed by filter) file", "or a .NDX (index of a .PRO) file."}
                       .join("\r\n"),
                   "Not a .PRO or .NDX File");
            continue;
        }
        // Only a regular file is examined: opening a FIFO would wait for a writer. Anything else is refused
        // below as not found.
        if (Exist(rs.gsInFile) != 0 && ReadableFileLength(rs.gsInFile) == 0) {
            Refuse(choice.path + "\r\nis a zero-length file.", "Zero-Length File");
            continue;
        }
        if (pickedIndex) {
            rs.gsBaseName = BaseNameOf(rs.gsInFile);
            rs.gsNdxFile = rs.gsInFile;
            rs.gsProFile = rs.gsBaseName + ".PRO";
        } else {
            rs.gsProFile = rs.gsInFile;
        }
        QCoreApplication::processEvents();

        if (pickedIndex && Exist(rs.gsNdxFile) == 0) {
            Refuse(".NDX file not found.", "File Open Error");
            continue;
        }
        if (Exist(rs.gsProFile) == 0) {
            Refuse(".PRO file not found.", "File Open Error");
            continue;
        }
        if (pickedIndex) {
            if (!IndexFitsRecordFile(rs.gsNdxFile, rs.gsProFile)) {
                const QString ndx = FromPath(rs.gsNdxFile);
                const QString pro = FromPath(rs.gsProFile);
                Refuse("The index\r\n" + ndx + "\r\ndoes not fit the record file\r\n" + pro + ".",
                       "File Format Error", MsgIcon::Critical);
                continue;
            }
        } else {
            if (const std::string refusal = IndexNameRefusal(rs.gsProFile, IndexNameFor(rs.gsProFile));
                !refusal.empty()) {
                Refuse(FromPath(refusal), "File Open Error");
                continue;
            }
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
            rs.glNumRecs = CheckedInt32(IndexEntryCount(rs.gsNdxFile));
        }
        return pickedIndex ? RecordFileChosen::Index : RecordFileChosen::RecordFile;
    }
}

} // namespace qb
