/*
 * Writes the .PRO lines and the .NDX entries together. It keeps a byte position and a line count,
 * and each entry takes its offset and line numbers from them. Open must come first, since every
 * write goes through the files it sets. Each label opens a pending entry and completes the one
 * before it. The last entry is completed only by CloseLastIndexEntry, which must precede Close.
 * Every write checks the byte limit first, so a line that would pass it is never written.
 */
#include "records/RecordWriter.h"

#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace qb {

// ---- RecordFileWriter

namespace {
constexpr std::size_t kEntryBufferBytes = std::size_t{64} << 10;
}

RecordFileWriter::RecordFileWriter(std::int64_t byteLimit) : limit_(byteLimit) {
    label_.reserve(32);
}

RecordFileWriter::~RecordFileWriter() = default;

void RecordFileWriter::Open(const std::string& proPath, const std::string& ndxPath, PendingOutputs& outputs) {
    outputs_ = &outputs;
    proPath_ = proPath;
    ndxPath_ = ndxPath;
    pro_ = &outputs.Create(proPath);
    ndx_ = &outputs.Create(ndxPath, kEntryBufferBytes);
}

void RecordFileWriter::MakeRoomFor(std::size_t length) const {
    // The 2 is the CR LF every line gets. With bytePos_ 100 and a 10-byte line, after is 112.
    const std::int64_t after = bytePos_ + static_cast<std::int64_t>(length) + 2;
    if (after > limit_)
        throw RunTimeError(kErrOverflow, RecordFileTooLarge(proPath_, RecordFileSide::Written));
}

void RecordFileWriter::WriteLabel(std::int32_t k) {
    recCount_ = k;
    char digits[16];
    // 16 chars hold any int32, sign included.
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    label_.assign("Record - ");
    label_.append(digits, end);
    // The check comes before both writes, so a label past the limit leaves neither a .PRO line nor
    // an index entry.
    MakeRoomFor(label_.size());
    pro_->WriteLine(label_);
    WriteIndexEntry(label_.size(), true);
}

void RecordFileWriter::WriteLine(std::string_view text) {
    MakeRoomFor(text.size());
    pro_->WriteLine(text);
    WriteIndexEntry(text.size(), false);
}

void RecordFileWriter::WriteEmptyLine() {
    MakeRoomFor(0);
    pro_->Write("\r\n");
    // Counted here rather than in WriteIndexEntry, so the blank line falls inside whichever entry
    // is pending.
    bytePos_ += 2;
    ++outLines_;
}

void RecordFileWriter::WriteIndexEntry(std::size_t length, bool recordStart) {
    ++outLines_;
    // A label repeating the number of the record written last opens no new entry.
    if (recCount_ != lastNdxRec_ && recordStart) {
        if (havePending_) {
            // The entry before this label ends on the line before it (blank lines before a label belong
            // to the previous record); its byte length leaves out that line's CR LF.
            pending_.lLastLine = Narrow<std::int32_t>(outLines_ - 1);
            // Example: a label "Record - 1" (10 bytes) at offset 0, then a 5-byte line. bytePos_
            // is 19 when the next label arrives, and the length is 19-0-2 = 17, ending just after
            // the line's text.
            pending_.lLength = Narrow<std::int32_t>(bytePos_ - pending_.lOffset - 2);
            PutEntry(pending_);
        }
        pending_.lRecNum = recCount_;
        // bytePos_ is still the label's first byte here, because the advance comes below.
        pending_.lOffset = Narrow<std::int32_t>(bytePos_);
        pending_.lFirstLine = Narrow<std::int32_t>(outLines_);
        pending_.iKept = 0;
        pending_.sKeepFile.assign(NdxRec::kKeepFileBytes, ' ');
        havePending_ = true;
    }
    // The advance comes after the entry is opened, so the offset above points at the label rather
    // than past it.
    bytePos_ += static_cast<std::int64_t>(length) + 2;
    lastNdxRec_ = recCount_;
}

void RecordFileWriter::PutEntry(const NdxRec& entry) {
    char bytes[NdxRec::kBytes];
    entry.EncodeTo(bytes);
    ndx_->Write(std::string_view(bytes, sizeof bytes));
    ++entriesPut_;
}

void RecordFileWriter::CloseLastIndexEntry() {
    if (!havePending_)
        return;
    // The last record runs to the end of the file, with no deduction.
    pending_.lLastLine = Narrow<std::int32_t>(outLines_);
    // For example, an offset of 0 with bytePos_ 19 gives length 19, final CR LF included.
    pending_.lLength = Narrow<std::int32_t>(bytePos_ - pending_.lOffset);
    PutEntry(pending_);
    havePending_ = false;
}

void RecordFileWriter::Close() {
    // Without Open there is nothing to close.
    if (!outputs_)
        return;
    pro_ = ndx_ = nullptr;
    outputs_->Close(proPath_);
    outputs_->Close(ndxPath_);
}

} // namespace qb
