#pragma once
// The checks the content tools' record file choice makes on a chosen path, without the dialog: the window's
// choice and the headless runner refuse the same files with the same messages.
#include "platform/RunTimeError.h"

#include <QString>
#include <optional>
#include <string>

namespace qb {

// Why a chosen path cannot be used, as the choice's message box says it.
using RecordFileRefusal = Refusal;

// The checks in their order: the kind of file, its length, the index and the record file present, the record
// file within the limit of one (RecordFileSizeRefusal), a picked index fitting its record file as far as the
// index tells (IndexFitRefusal), the index to be built not being the record file itself. A path that cannot
// be opened raises its run-time error.
std::optional<RecordFileRefusal> RefuseRecordFile(const std::string& path, const QString& toolLine);

// The check before a run of an index that a tool reads without building it (one the user picked, or one a
// run finds in place): the refusal of an index whose entries do not fit its record file (IndexEntriesFit),
// or none. None of the record file is read but its size: every run checks the rest (each record's label
// and lines, the text between records) in its own one pass, and ends with this same refusal
// (IndexMismatch) when it finds that the index does not fit.
std::optional<RecordFileRefusal> IndexFitRefusal(const std::string& ndxPath, const std::string& proPath);

// The last extension of a path's file name (".PRO"), or "" when the file name has no point.
std::string LastExtension(const std::string& path);

} // namespace qb
