#pragma once
// The processed record file (.PRO) and its record index (.NDX) as every filter writes them.
//
// Two counters follow the output: the bytes written (the position of the next line) and the lines
// written. Every label and every copied line goes through WriteIndexEntry; a label opens the entry of
// its record and completes the entry of the record before it. Empty lines written "directly" are
// counted without going through the index routine, which is what makes blank lines before a label
// belong to the record before it.
#include "commit/PendingFile.h"
#include "records/RecordFileLimit.h"
#include "records/RecordIndex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class RecordFileWriter {
public:
    // The index's fields are signed 32-bit: a line that would take the .PRO past byteLimit bytes is not
    // written, and the run ends with the overflow error (6) carrying the message of a record file too
    // large (RecordFileLimit.h). Its lines, two bytes each at least, stay within 32 bits with it.
    explicit RecordFileWriter(std::int64_t byteLimit = RecordFileByteLimit());
    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    // Asks the run's outputs for the .PRO and the .NDX. Both replace any files of their names only when
    // the run commits them, the new .NDX holding exactly this run's entries.
    void Open(const std::string& proPath, const std::string& ndxPath, PendingOutputs& outputs);

    // Record k begins: its label "Record - k" is written through the index as a record start.
    void WriteLabel(std::int32_t k);
    // A line copied from the input, written through the index.
    void WriteLine(std::string_view text);
    // An empty line written directly: 2 bytes and one line, outside the index routine.
    void WriteEmptyLine();

    // The index routine, run after a line of length bytes (without its CR LF) has been written.
    // recordStart says the line is the label of record RecordCount().
    void WriteIndexEntry(std::size_t length, bool recordStart);
    // Completes the last entry; run once at the end of a run that wrote at least one record.
    void CloseLastIndexEntry();
    // Flushes and closes both files; a failed write or close raises. They stay the run's outputs.
    void Close();

    std::int64_t BytePos() const { return bytePos_; }      // lBytePos
    std::int64_t OutLines() const { return outLines_; }    // glOutLines
    std::int32_t RecordCount() const { return recCount_; } // glRecCount of the run
    const std::string& Label() const { return label_; }    // sLabel

private:
    // Before a line of length bytes (and its CR LF) is written: raises when it would pass the limit.
    void MakeRoomFor(std::size_t length) const;
    void PutEntry(const NdxRec& entry);

    std::int64_t limit_;
    PendingOutputs* outputs_ = nullptr;
    std::string proPath_, ndxPath_;
    OutputFile* pro_ = nullptr;
    OutputFile* ndx_ = nullptr;
    std::int64_t bytePos_ = 0;
    std::int64_t outLines_ = 0;
    std::int32_t recCount_ = 0;
    std::int32_t lastNdxRec_ = 0;
    std::int64_t entriesPut_ = 0;
    // The newest entry, put to the file once the next label or CloseLastIndexEntry completes it. The
    // entries are completed in order, so the index is written front to back through one buffer.
    NdxRec pending_;
    bool havePending_ = false;
    std::string label_;
};

} // namespace qb
