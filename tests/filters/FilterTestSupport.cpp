/*
 * These helpers write a capture to CAP.LOG in the current folder, run a filter engine on it with
 * outputs CAP.PRO, CAP.NDX and CAP.FSC, commit the pending outputs, and read the files back into
 * an EngineRun or PikRun. ReadIndex splits an index file into fixed-size entries. IndexMismatch
 * rebuilds the line layout of a .PRO to check those entries against it, and returns an empty
 * string when they agree. RunSequences combines these steps for each case in a fresh temporary
 * folder. The other runners use whatever folder is current, because every name they use is
 * relative.
 */
#include "FilterTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace qbtest {

// Each line gets its own CR LF, the last one included, so an empty list gives an empty string and
// {"a", ""} gives "a\r\n\r\n".
std::string Crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::vector<qb::NdxRec> ReadIndex(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<qb::NdxRec> entries;
    // Whole entries of kBytes each are decoded from the start of the file; a trailing piece
    // shorter than one entry is not decoded.
    for (std::size_t at = 0; at + qb::NdxRec::kBytes <= bytes.size(); at += qb::NdxRec::kBytes)
        entries.push_back(qb::NdxRec::Decode(std::string_view(bytes).substr(at, qb::NdxRec::kBytes)));
    return entries;
}

std::string IndexMismatch(const std::string& pro, const std::vector<qb::NdxRec>& entries) {
    // Where each line of the .PRO starts, and which lines are labels.
    std::vector<std::size_t> lineStart;
    std::vector<std::size_t> labelLines; // 1-based
    // Records the byte offset of each line and the 1-based numbers of the lines that begin with
    // "Record - ". Any bytes after the last CR LF fail the whole check at once, while an empty
    // .PRO passes with zero lines.
    for (std::size_t at = 0; at < pro.size();) {
        const std::size_t end = pro.find("\r\n", at);
        if (end == std::string::npos)
            return "the .PRO does not end with CR LF";
        lineStart.push_back(at);
        if (pro.compare(at, 9, "Record - ") == 0)
            labelLines.push_back(lineStart.size());
        at = end + 2;
    }
    std::ostringstream why;
    // Stops here when the counts differ, because the loop below pairs entry i with label i by
    // index.
    if (labelLines.size() != entries.size()) {
        why << labelLines.size() << " labels but " << entries.size() << " entries";
        return why.str();
    }
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const qb::NdxRec& e = entries[i];
        const auto k = static_cast<std::int32_t>(i + 1);
        const std::size_t first = labelLines[i];
        const std::string label = "Record - " + std::to_string(k) + "\r\n";
        if (e.lRecNum != k)
            why << "entry " << k << ": lRecNum " << e.lRecNum << "; ";
        if (e.lFirstLine != static_cast<std::int32_t>(first))
            why << "entry " << k << ": lFirstLine " << e.lFirstLine << " not " << first << "; ";
        // lineStart is 0-based and first is 1-based, hence first - 1.
        if (e.lOffset != static_cast<std::int32_t>(lineStart[first - 1]))
            why << "entry " << k << ": lOffset " << e.lOffset << " not " << lineStart[first - 1] << "; ";
        if (pro.compare(lineStart[first - 1], label.size(), label) != 0)
            why << "entry " << k << ": its label line is not " << label << "; ";
        // An entry as the writer leaves it has no kept mark and a keep file name made only of
        // spaces.
        if (e.iKept != 0 || e.sKeepFile != std::string(qb::NdxRec::kKeepFileBytes, ' '))
            why << "entry " << k << ": kept mark or keep file set; ";
        if (i + 1 < n) {
            const qb::NdxRec& next = entries[i + 1];
            // A record's length leaves out the CR LF that ends its last line, so the next label
            // starts two bytes past offset plus length: in the worked example 0 + 19 + 2 = 21.
            if (next.lOffset != e.lOffset + e.lLength + 2)
                why << "entry " << k << ": lLength " << e.lLength << " does not reach the next label; ";
            if (e.lLastLine != next.lFirstLine - 1)
                why << "entry " << k << ": lLastLine " << e.lLastLine << "; ";
        } else {
            // The last record's length instead runs to the end of the file, final CR LF included:
            // 21 + 18 = 39 in the worked example.
            if (static_cast<std::size_t>(e.lOffset) + static_cast<std::size_t>(e.lLength) != pro.size())
                why << "last entry: lLength " << e.lLength << " does not reach the end of the file; ";
            if (e.lLastLine != static_cast<std::int32_t>(lineStart.size()))
                why << "last entry: lLastLine " << e.lLastLine << " not " << lineStart.size() << "; ";
        }
    }
    // Problems are collected as "; "-separated notes instead of stopping at the first, so one call
    // reports all of them.
    return why.str();
}

// What a run left in the current folder under the names CAP.PRO, CAP.NDX and CAP.FSC.
static void ReadOutputs(EngineRun& run) {
    // Existence is recorded separately from contents, because the contents are read whether or not
    // each file is there.
    run.proExists = FileExists("CAP.PRO");
    run.ndxExists = FileExists("CAP.NDX");
    run.fscExists = FileExists("CAP.FSC");
    run.pro = ReadFile("CAP.PRO");
    run.fsc = ReadFile("CAP.FSC");
    run.entries = ReadIndex("CAP.NDX");
}

EngineRun RunEngineOn(const qb::FilterHostInfo& host, const std::string& capture,
                      const qb::FilterOptions& options) {
    // The capture and the outputs use fixed names in the current folder, so a second call in the
    // same folder overwrites the first run's files; RunSequences gives each case its own TempCwd.
    WriteFile("CAP.LOG", capture);
    EngineRun run;
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    run.result =
        qb::RunHostFilter(host, {"CAP.LOG", "CAP.PRO", "CAP.NDX", "CAP.FSC"}, quiet, options, outputs);
    outputs.Commit(); // the engine's outputs as a run that went through leaves them
    ReadOutputs(run);
    return run;
}

qb::TypeTexts Types(std::initializer_list<const char*> texts) {
    qb::TypeTexts types;
    std::size_t k = 0;
    // Texts fill the slots from index 0 in order; slots past the last text keep the default of
    // TypeTexts.
    for (const char* t : texts)
        types[k++] = t;
    return types;
}

PikRun RunPik(const std::string& capture, const qb::TypeTexts& types) {
    WriteFile("CAP.LOG", capture);
    // The rules are built here and lent to the engine, so their header and kept counts can still
    // be read after the run.
    qb::DialogRules rules(qb::PikTypeChoice(types));
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    PikRun run;
    run.result = qb::RunPikEngine(rules, {"CAP.LOG", "CAP.PRO", "CAP.NDX", "CAP.FSC"}, quiet, {}, outputs);
    outputs.Commit();
    run.headers = rules.Headers();
    // Kept takes the 1-based type number, while the kept array is 0-based.
    for (std::size_t k = 0; k < qb::kDialogTypeSlots; ++k)
        run.kept[k] = rules.Kept(k + 1);
    ReadOutputs(run);
    return run;
}

void RunSequences(const qb::FilterHostInfo& host, std::initializer_list<SequenceCase> cases) {
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        const EngineRun run = RunEngineOn(host, Crlf(c.capture));
        EXPECT_EQ(run.pro, Crlf(c.pro));
        // Zero records is expected exactly when the case lists no .PRO lines.
        EXPECT_EQ(run.result.records == 0, c.pro.size() == 0);
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
        EXPECT_FALSE(run.fscExists);
    }
}

void ExpectEntries(const std::vector<qb::NdxRec>& entries, const std::vector<ExpectedEntry>& expected) {
    // ASSERT rather than EXPECT: a size mismatch ends the check before entries[i] could run past
    // the end.
    ASSERT_EQ(entries.size(), expected.size());
    std::size_t i = 0;
    for (const ExpectedEntry& e : expected) {
        // Failures name the 1-based entry they come from.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(entries[i].lRecNum, e.recNum);
        EXPECT_EQ(entries[i].lOffset, e.offset);
        EXPECT_EQ(entries[i].lLength, e.length);
        EXPECT_EQ(entries[i].lFirstLine, e.firstLine);
        EXPECT_EQ(entries[i].lLastLine, e.lastLine);
        ++i;
    }
}

} // namespace qbtest
