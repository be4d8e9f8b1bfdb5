/*
 * Runs a query of nine boxes in three nests of three over the records an index lists, and writes
 * the hits to the query file. A record is a hit when some term of nest 0 is found in it, and, if
 * nest 1 has terms, some term of nest 1 too, and no term of nest 2. BuildQueryStatement gives the
 * query's mask and its wording, PrepareQueryTerms turns the boxes into WordTerms, and
 * RunQuerySearch tests each record as a whole against them.
 */
#include "content/QueryEngine.h"

#include "platform/Files.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/RecordCopy.h"

namespace qb {

namespace {

constexpr std::size_t kNests = 3;
constexpr std::size_t kPerNest = 3;

std::string Joined(const std::vector<std::string>& terms) {
    std::string text;
    for (const std::string& term : terms) {
        if (!text.empty())
            text += " or ";
        text += term;
    }
    // Several terms are bracketed so that "and"/"not" bind around them: "(cat or dog)"; one term
    // stands bare.
    return terms.size() > 1 ? "(" + text + ")" : text;
}

} // namespace

QueryStatement BuildQueryStatement(const QueryBoxes& boxes) {
    QueryStatement s;
    std::array<std::vector<std::string>, kNests> present;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::string term = QPTrim(boxes[i]);
        if (term.empty())
            continue;
        const std::size_t nest = i / kPerNest;
        // Each nest takes four places in the mask, of which the first three are used: box 4 (nest
        // 1, second box) sets mask[5].
        s.mask[nest * 4 + i % kPerNest] = '1';
        present[nest].push_back(std::move(term));
    }
    for (std::size_t nest = 0; nest < kNests; ++nest)
        s.nestTerms[nest] = static_cast<std::int32_t>(present[nest].size());
    // Nest 0 may be empty, giving an empty start; "and " before the not-part is added only if
    // something precedes it. Example: "cat", "dog" in nest 0 and "fish" in nest 2 give "(cat or
    // dog) and not fish".
    s.text = Joined(present[0]);
    if (!present[1].empty())
        s.text += " and " + Joined(present[1]);
    if (!present[2].empty()) {
        if (!present[0].empty() || !present[1].empty())
            s.text += " and ";
        s.text += "not " + Joined(present[2]);
    }
    return s;
}

std::array<WordTerm, 9> PrepareQueryTerms(const QueryBoxes& boxes) {
    std::array<WordTerm, 9> terms;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::string_view term = QPTrimView(boxes[i]);
        // A trailing '*' marks a truncated term; it is cut off before the term is typed, so "cat*"
        // becomes "cat" with truncated set.
        const bool truncated = !term.empty() && term.back() == '*';
        if (truncated)
            term.remove_suffix(1);
        terms[i] = TypedWordTerm(term, truncated);
    }
    return terms;
}

QueryResult RunQuerySearch(const std::string& ndxPath, const std::string& proPath, const std::string& qryPath,
                           const QueryBoxes& boxes, Progress& progress, PendingOutputs& outputs,
                           QueryCounts* counts, const MappedRecordLines* records) {
    const std::array<WordTerm, 9> terms = PrepareQueryTerms(boxes);
    auto nestHasTerm = [&terms](std::size_t nest) {
        for (std::size_t i = nest * kPerNest; i < (nest + 1) * kPerNest; ++i)
            if (!terms[i].text.empty())
                return true;
        return false;
    };
    auto nestFound = [&terms](std::size_t nest, std::string_view text) {
        for (std::size_t i = nest * kPerNest; i < (nest + 1) * kPerNest; ++i)
            if (HasTermField(text, terms[i]))
                return true;
        return false;
    };
    // Both checks are made once, before the read: a nest with no terms is skipped in the test
    // rather than counted as failed.
    const bool needNest2 = nestHasTerm(1);
    const bool haveNot = nestHasTerm(2);

    QueryCounts local;
    // The caller's counts are used when given, otherwise a local one; either way they start from
    // zero.
    QueryCounts& live = counts ? *counts : local;
    live = QueryCounts{};
    QueryResult result;

    RefuseRecordFileOutput(qryPath, ndxPath, proPath);
    OutputFile& out = outputs.Create(qryPath);
    std::string raw;   // the record's lines, each with CR LF, as read
    std::string upper; // the same, upper-cased, for the tests (both buffers reused from record to record)
    // Record k read into raw, its lines counted: tested, and written when it is a hit.
    const auto testRecord = [&](std::int64_t k, std::int64_t lines) {
        result.lines += lines;
        result.records = k;
        // Tests run on the upper-cased copy, while raw is written out exactly as it was read.
        UpperCaseText(raw, upper);
        // The terms of one nest may be found on different lines: the record is tested as a whole.
        const bool hit =
            nestFound(0, upper) && (!needNest2 || nestFound(1, upper)) && !(haveNot && nestFound(2, upper));
        if (!hit)
            return;
        out.Write(raw);
        // Only after record 1 is an extra CR LF written after the record.
        if (k == 1)
            out.Write("\r\n");
        ++live.hits;
        // hitLine keeps the line count of the latest hit record.
        live.hitLine = lines;
        result.hits = live.hits;
    };
    // With mapped record lines, each record is appended from its span in one call. Otherwise it is
    // built line by line between the start and end callbacks, with CR LF added after each line.
    if (records) {
        result.cancelled =
            !ReadIndexedRecords(ndxPath, proPath, progress, live, *records,
                                [&](std::int64_t k, const MappedRecordLines& mapped, const RecordSpan& span) {
                                    raw.clear();
                                    const LinesRead read = mapped.AppendTo(span, raw);
                                    testRecord(k, read.lines);
                                    return read;
                                });
    } else {
        std::int64_t lines = 0;
        result.cancelled = !ReadIndexedRecords(
            ndxPath, proPath, progress, live,
            [&](std::int64_t) {
                raw.clear();
                lines = 0;
            },
            [&](std::string_view line) {
                raw.append(line);
                raw.append("\r\n");
                ++lines;
            },
            [&](std::int64_t k) { testRecord(k, lines); });
    }
    // A cancelled search returns before the byte count is taken and without closing the query
    // file.
    if (result.cancelled)
        return result;
    result.bytes = out.BytesWritten();
    outputs.Close(qryPath);
    return result;
}

} // namespace qb
