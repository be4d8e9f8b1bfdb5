/*
 * Applies the record file choice's checks to a chosen path in a fixed order and returns the first
 * refusal, with its message and title. It also finds the extension those checks go by.
 */
#include "content/RecordFileChecks.h"

#include "content/RecordIndexBuilder.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "records/IndexFit.h"
#include "records/RecordFileLimit.h"

#include <QStringList>

namespace qb {

std::string LastExtension(const std::string& path) {
    // A dot before the last separator belongs to a directory name, not the file name: "A.B/FILE"
    // gives "" and "X.PRO" gives ".PRO".
    const std::size_t sep = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (sep != std::string::npos && dot < sep) ? std::string()
                                                                               : path.substr(dot);
}

std::optional<RecordFileRefusal> IndexFitRefusal(const std::string& ndxPath, const std::string& proPath) {
    if (IndexEntriesFit(ndxPath, proPath))
        return std::nullopt;
    return UnfitIndexRefusal(ndxPath, proPath);
}

std::optional<RecordFileRefusal> RefuseRecordFile(const std::string& path, const QString& toolLine) {
    const QString shown = FromPath(path);
    const std::string extension = LastExtension(path);
    // The comparison is exact, so only the upper-case extensions pass this check.
    const bool pickedIndex = extension == ".NDX";
    if (!pickedIndex && extension != ".PRO")
        return RecordFileRefusal{QStringList{"The file you specified is", shown, "", toolLine,
                                             "a .PRO (processed by filter) file",
                                             "or a .NDX (index of a .PRO) file."}
                                     .join("\r\n"),
                                 "Not a .PRO or .NDX File", false};
    // Only a regular file is examined: opening a FIFO would wait for a writer. Anything else is refused
    // below as not found.
    if (Exist(path) != 0 && ReadableFileLength(path) == 0)
        return RecordFileRefusal{shown + "\r\nis a zero-length file.", "Zero-Length File", false};
    // A picked index names its record file as its base name plus ".PRO".
    const std::string pro = pickedIndex ? BaseNameOf(path) + ".PRO" : path;
    if (pickedIndex && Exist(path) == 0)
        return RecordFileRefusal{".NDX file not found.", "File Open Error", false};
    if (Exist(pro) == 0)
        return RecordFileRefusal{".PRO file not found.", "File Open Error", false};
    // The size limit is checked on the record file whichever kind was picked, before any index
    // check.
    if (std::optional<RecordFileRefusal> tooLarge = RecordFileSizeRefusal(pro))
        return tooLarge;
    // A picked index is used as it is, so only its fit is checked. A record file gets an index
    // built instead, and that index's name must not be refused.
    if (pickedIndex)
        return IndexFitRefusal(path, pro);
    const std::string index = BaseNameOf(pro) + ".NDX"; // as the builder names it
    if (const std::string refusal = IndexNameRefusal(pro, index); !refusal.empty())
        return RecordFileRefusal{FromPath(refusal), "File Open Error", false};
    return std::nullopt;
}

} // namespace qb
