// The header or cover page in the headless runner:
//   cover --settings DIR (--date YYYY-MM-DD | --date-text TEXT) [RECORDFILE] OUT
// DIR holds one file per stored "Header/Cover" key (file name = key, content = value). The stored From
// option picks the writer as the dialog's Save button does; the stored save option picks the output: a
// prefix run takes RECORDFILE, a separate file none. The date box holds the date in the dialog's form, or
// TEXT as typed.
#include "BenchTools.h"

#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/CoverPage.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

using qbbench::RunResult;

[[noreturn]] void Usage() {
    throw qb::RunTimeError(
        qb::kErrInvalidCall,
        "expected: --settings DIR (--date YYYY-MM-DD | --date-text TEXT) [RECORDFILE] OUT");
}

RunResult CoverEngine(const std::vector<std::string>& args) {
    std::string settings, date;
    bool dateGiven = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--settings" && i + 1 < args.size()) {
            settings = args[++i];
        } else if (args[i] == "--date" && i + 1 < args.size()) {
            const QDate d = QDate::fromString(QString::fromStdString(args[++i]), "yyyy-MM-dd");
            if (!d.isValid())
                Usage();
            date = qb::CoverDateText(d.year(), d.month(), d.day());
            dateGiven = true;
        } else if (args[i] == "--date-text" && i + 1 < args.size()) {
            date = args[++i];
            dateGiven = true;
        } else {
            files.push_back(args[i]);
        }
    }
    if (settings.empty() || !dateGiven || files.empty() || files.size() > 2)
        Usage();

    const QDir store(QString::fromStdString(settings));
    qb::CoverFields fields =
        qb::CoverFieldsFromStore([&store](const char* key) -> std::optional<std::string> {
            QFile file(store.filePath(key));
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return file.readAll().toStdString();
        });
    fields.date = date;

    const std::optional<qb::CoverWriter> writer = qb::CoverWriterFor(fields);
    if (!writer)
        throw qbbench::Refused{"Header/Cover", "No Library, Searcher or Research Firm option is stored."};
    const std::optional<qb::CoverSave> save = qb::CoverSaveFor(fields);
    if (!save)
        throw qbbench::Refused{"Header/Cover", "No save option is stored."};
    const bool prefix = *save != qb::CoverSave::SeparateFile;
    if (files.size() != (prefix ? 2u : 1u))
        Usage();
    const std::string recordFile = prefix ? files[0] : std::string();
    const std::string& output = files.back();
    if (prefix && qb::SameFile(recordFile, output))
        throw qbbench::Refused{qb::kOwnInputTitle, qb::kOwnInputText};

    qb::NoProgress progress;
    const qb::CoverWritten written =
        qb::WriteCoverFile(qb::CoverHeaderText(fields, *writer), *save, recordFile, output, progress);
    return RunResult{written.lines, 0, written.bytes, false};
}

const qbbench::BenchToolRegistration kCover({"cover",
                                             "--settings DIR (--date YYYY-MM-DD | --date-text TEXT) "
                                             "[RECORDFILE] OUT",
                                             CoverEngine, nullptr});

} // namespace
