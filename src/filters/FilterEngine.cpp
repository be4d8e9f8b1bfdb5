/*
 * Runs one host's rules over a capture and writes the record file, its index and an optional
 * strategy file through the run's pending outputs. LineScanner finds, in one pass per line,
 * whether the line needs cleaning and which of the host's anchor bytes it holds. FeedCapture
 * cleans only the flagged lines, rescans them, hands each to the rules and reports progress.
 * RunFilterEngine checks every output name against the input, opens the outputs, then calls Begin,
 * the feed and End, and last closes the writer and settles the .FSC.
 */
#include "filters/FilterEngine.h"

#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

void RefuseOutputOverInput(const std::string& input, const std::string& output) {
    // An empty output name means that output is not written, so it is never compared with the
    // input.
    if (!output.empty() && SameFile(output, input))
        throw RunTimeError(kErrPathFileAccess, "The capture must not be named like its output files");
}

LineScanner::LineScanner(std::string_view anchors) {
    // Bytes below 32 and above 126 are marked for cleaning, which matches the SSE2 test. An anchor
    // byte in that range carries both its anchor bit and kNeedsCleaning.
    for (unsigned c = 0; c < 256; ++c)
        if (c < 32 || c > 126)
            bits_[c] = kNeedsCleaning;
    // Anchors past kMaxAnchors are dropped, so count_ never exceeds 8, and bit i always belongs to
    // anchors_[i].
    count_ = anchors.size() < kMaxAnchors ? anchors.size() : kMaxAnchors;
    for (std::size_t i = 0; i < count_; ++i) {
        anchors_[i] = anchors[i];
        bits_[static_cast<unsigned char>(anchors[i])] |= 1u << i;
    }
}

#if defined(__SSE2__)
namespace {
// Sixteen bytes at a time: one compare for the bytes that need cleaning, one per anchor.
template <std::size_t N> unsigned ScanBlocks(const unsigned char* p, std::size_t n, const char* anchors) {
    const __m128i below = _mm_set1_epi8(32); // a signed compare also catches the bytes above 127
    const __m128i del = _mm_set1_epi8(127);
    __m128i a[N + 1]; // one spare, so that N may be 0
    __m128i hit[N + 1];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < N; ++k) {
        a[k] = _mm_set1_epi8(anchors[k]);
        hit[k] = _mm_setzero_si128();
    }
    __m128i bad = _mm_setzero_si128();
    std::size_t i = 0;
    // The caller ensures n is at least 16. For example, with n = 20 the loop reads bytes 0-15,
    // then moves i to 4 and reads bytes 4-19, then stops. Bytes read twice are only ORed into the
    // masks, so the result is the same as ScanBytes.
    for (;;) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del)));
#pragma GCC unroll 8
        for (std::size_t k = 0; k < N; ++k)
            hit[k] = _mm_or_si128(hit[k], _mm_cmpeq_epi8(v, a[k]));
        // The loop stops only when a block ends exactly at n. The overlap step below always lands
        // there.
        if (i + 16 == n)
            break;
        i += 16;
        if (i + 16 > n) // the last block overlaps the one before
            i = n - 16;
    }
    unsigned found = _mm_movemask_epi8(bad) ? LineScanner::kNeedsCleaning : 0u;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < N; ++k)
        if (_mm_movemask_epi8(hit[k]))
            found |= 1u << k;
    return found;
}
} // namespace
#endif

unsigned LineScanner::Scan(std::string_view line) const {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t n = line.size();
#if defined(__SSE2__)
    if (n >= 16) {
        // The switch turns count_ into a template argument, so the anchor loops have a fixed
        // length. count_ is at most kMaxAnchors, so the default case stands for 8.
        switch (count_) {
        case 0:
            return ScanBlocks<0>(p, n, anchors_.data());
        case 1:
            return ScanBlocks<1>(p, n, anchors_.data());
        case 2:
            return ScanBlocks<2>(p, n, anchors_.data());
        case 3:
            return ScanBlocks<3>(p, n, anchors_.data());
        case 4:
            return ScanBlocks<4>(p, n, anchors_.data());
        case 5:
            return ScanBlocks<5>(p, n, anchors_.data());
        case 6:
            return ScanBlocks<6>(p, n, anchors_.data());
        case 7:
            return ScanBlocks<7>(p, n, anchors_.data());
        default:
            return ScanBlocks<kMaxAnchors>(p, n, anchors_.data());
        }
    }
#endif
    // Lines shorter than 16 bytes, and every line without SSE2, go through the lookup table.
    return ScanBytes(line);
}

unsigned LineScanner::ScanBytes(std::string_view line) const {
    unsigned found = 0;
    for (const char c : line)
        found |= bits_[static_cast<unsigned char>(c)];
    return found;
}

void CleanCaptureLine(std::string& line) {
    // With no anchors, this scanner reports only kNeedsCleaning.
    static const LineScanner plain;
    if (plain.Scan(line) & LineScanner::kNeedsCleaning)
        CleanLine(line);
}

// anchor must be an index inside needle. Example: in "abcXd" with needle "cX" and anchor 1, memchr
// searches bytes 1 to 4 for 'X' and finds it at 3. memcmp then compares from 2 and matches. After
// a failed compare, the search goes on one byte past the hit.
bool LineHas(std::string_view text, std::string_view needle, std::size_t anchor) {
    if (needle.empty())
        return true;
    if (text.size() < needle.size())
        return false;
    const char a = needle[anchor];
    const char* first = text.data() + anchor;
    const char* last = text.data() + (text.size() - needle.size()) + anchor; // last place for the anchor
    for (const char* p = first; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, a, static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return false;
        if (std::memcmp(p - anchor, needle.data(), needle.size()) == 0)
            return true;
    }
    return false;
}

std::string_view LineTrimmed(std::string_view text) {
    return QPTrimView(text);
}

CaptureFeed FeedCapture(LineReader& reader, HostRules& rules, Progress& progress,
                        const RecordFileWriter* pro) {
    const LineScanner scanner(rules.Anchors());
    CaptureFeed feed;
    std::string_view line;
    std::string cleaned;
    std::int64_t lines = 0;
    while (reader.NextView(line)) {
        unsigned anchors = scanner.Scan(line);
        if (anchors & LineScanner::kNeedsCleaning) {
            cleaned.assign(line);
            CleanLine(cleaned);
            line = cleaned;
            anchors = scanner.Scan(line); // cleaning may bring in an anchor (U+203A becomes ">")
        }
        rules.Line(line, anchors);
        ++lines;
        // Update returns true to stop the run. Without a writer, the odometer is given 0 as the
        // number of records written.
        if (progress.Update(lines, rules.RecordOdometer(pro ? pro->RecordCount() : 0))) {
            feed.stopped = true;
            break;
        }
    }
    feed.lines = lines;
    return feed;
}

FilterResult RunFilterEngine(HostRules& rules, const FilterPaths& paths, Progress& progress,
                             const FilterOptions& options, PendingOutputs& outputs) {
    // All outputs are checked before any is opened, so a clash creates no file.
    for (const std::string* out : {&paths.pro, &paths.ndx, &paths.fsc})
        RefuseOutputOverInput(paths.input, *out);
    LineReader reader(paths.input);
    RecordFileWriter pro;
    pro.Open(paths.pro, paths.ndx, outputs);
    // When no .FSC path is given, the rules receive a null strategy file.
    OutputFile* fsc = paths.fsc.empty() ? nullptr : &outputs.Create(paths.fsc);
    if (options.afterOpen)
        options.afterOpen();
    rules.Begin(pro, fsc, options.prevLineAtStart);

    FilterResult result;
    const CaptureFeed feed = FeedCapture(reader, rules, progress, &pro);
    result.cancelled = feed.stopped;
    const std::int64_t lines = feed.lines;
    // A cancelled run skips End, but it still reports the lines, records and bytes reached so far.
    if (!result.cancelled)
        rules.End();
    result.lines = lines;
    result.records = pro.RecordCount();
    result.proBytes = pro.BytePos();
    result.proLines = pro.OutLines();
    result.fscLines = rules.StrategyLines();
    if (result.cancelled)
        return result;

    progress.Finish(lines, rules.RecordOdometer(result.records));
    // The last index entry is closed only when at least one record was written.
    if (result.records > 0)
        pro.CloseLastIndexEntry();
    // Everything is on disk before the caller reports success: a failed close raises here.
    pro.Close();
    if (fsc)
        SettleStrategyFile(result, paths.fsc, outputs);
    return result;
}

void SettleStrategyFile(FilterResult& result, const std::string& fsc, PendingOutputs& outputs) {
    outputs.Close(fsc);
    // A run without records is the caller's to throw away whole.
    result.fscKept = result.fscLines > 0 || result.records == 0;
    if (!result.fscKept)
        outputs.Withdraw(fsc);
}

} // namespace qb
