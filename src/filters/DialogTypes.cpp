/*
 * Checks what the user typed into the two Dialog type windows and builds the filter choices and
 * runs from it. The Pik window gives a count and types that all go to one .PRO; the Sep window
 * also gives a file name per type. In both, the count text goes through CountChecks, which calls
 * ReadTypeCount and CountRefusal, before any fill or name check, and the first refusal found is
 * returned. RunSepEngine gives each row its own RecordFileWriter, feeds the capture through
 * DialogRules, and sums the counts of every writer.
 */
#include "filters/DialogTypes.h"

#include "filters/FilterNames.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"

#include <memory>

namespace qb {

const char* const kZeroTypesMessage = "The filter has recognized no records\n"
                                      "of types you specified.  This can happen\n"
                                      "when no records of the specified types\n"
                                      "are present in the file, by choosing the\n"
                                      "wrong filter or with Dialog records\n"
                                      "retrieved by accession number.";

namespace {

constexpr const char* kFillTitle = "Not All Types Filled Error";
constexpr const char* kTypesLeftBlank =
    "One of the types has been left blank.  For this filtering to work properly, it is necessary to fill as "
    "many of the types as the number specified.";
constexpr const char* kFilesLeftBlank =
    "One of the files has been left blank.  For this filtering to work properly, it is necessary to fill as "
    "many of the filenames as the number of types specified.";
constexpr const char* kNameTitle = "File Specification Error";

// True when one of the first n boxes is empty (blanks count as filled).
bool AnyLeftBlank(const TypeTexts& boxes, int n) {
    // n comes from a count that CountChecks has accepted, so it is 1 to 5 here.
    for (int k = 0; k < n; ++k)
        if (boxes[static_cast<std::size_t>(k)].empty())
            return true;
    return false;
}

// The count checks both windows make before their fill checks.
std::optional<ChoiceRefusal> CountChecks(std::string_view countText, const char* emptyText, int& n) {
    if (countText.empty())
        return ChoiceRefusal{emptyText, "Sequence Error"};
    const TypeCount count = ReadTypeCount(countText);
    if (auto refusal = CountRefusal(count))
        return refusal;
    n = count.n;
    return std::nullopt;
}

// Refuses any "..", even inside a name such as "a..b", as well as bytes below 32, byte 127,
// slashes, backslashes and colons, so the .PRO and .NDX names built from it cannot name another
// folder.
bool IsBareFileName(const std::string& name) {
    if (name.find("..") != std::string::npos)
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

} // namespace

// Examples: "0" or "000" has no digit 1 to 9 and is NotANumber. "3a" is NotANumber. " +03 " is
// Valid with n 3. "-2", "12" and "007" are OutOfRange. An empty text returns a default TypeCount.
TypeCount ReadTypeCount(std::string_view text) {
    TypeCount count;
    if (text.empty())
        return count;
    // The digit test runs on the untrimmed text. Trimming and the sign removal below only remove
    // blanks and one sign, so a digit 1 to 9 found here stays in t.
    count.state = TypeCount::State::NotANumber;
    if (text.find_first_of("123456789") == std::string_view::npos)
        return count;
    std::string_view t = LineTrimmed(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos)
        return count;
    const std::size_t first = t.find_first_not_of('0');
    const std::string_view digits = t.substr(first); // not empty: a digit 1 to 9 is there
    count.state = TypeCount::State::OutOfRange;
    // After leading zeros, more than one digit, a digit above 5, or a minus sign puts the count
    // out of range.
    if (negative || digits.size() > 1 || digits[0] > '5')
        return count;
    count.state = TypeCount::State::Valid;
    count.n = digits[0] - '0';
    return count;
}

std::optional<ChoiceRefusal> CountRefusal(const TypeCount& count) {
    switch (count.state) {
    case TypeCount::State::NotANumber:
        return ChoiceRefusal{"Please choose a number from 1 to 5.", "Zero or Non-numeric Input Error"};
    case TypeCount::State::OutOfRange:
        return ChoiceRefusal{"Valid number of types ranges from 1 to 5.", "Invalid Number of Types"};
    case TypeCount::State::Empty:
    case TypeCount::State::Valid:
        break;
    }
    return std::nullopt;
}

std::optional<ChoiceRefusal> PikChoiceRefusal(std::string_view countText, const TypeTexts& types) {
    int n = 0;
    if (auto refusal = CountChecks(
            countText, "It is necessary to specify the number of types before beginning filtering.", n))
        return refusal;
    if (AnyLeftBlank(types, n))
        return ChoiceRefusal{kTypesLeftBlank, kFillTitle};
    return std::nullopt;
}

// emptyLineAtEnd makes DialogRules::End add one empty line to the .PRO after the last record,
// provided any record was written.
DialogTypeChoice PikTypeChoice(const TypeTexts& types) {
    DialogTypeChoice choice;
    choice.allTypes = false;
    choice.types = types;
    choice.emptyLineAtEnd = true;
    return choice;
}

FilterResult RunPikEngine(DialogRules& rules, const FilterPaths& paths, Progress& progress,
                          const FilterOptions& options, PendingOutputs& outputs) {
    return RunFilterEngine(rules, paths, progress, options, outputs);
}

// Codes 8, 13, 22 to 31 and 127 are not refused here; only the ranges and the nine marks listed
// are.
bool IsRefusedFileNameKey(unsigned char c) {
    if (c <= 7 || (c >= 9 && c <= 12) || (c >= 14 && c <= 21))
        return true;
    switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

ChoiceRefusal RefusedFileNameKey(unsigned char c) {
    return {std::string(1, static_cast<char>(c)) + " is not a valid character in a file name", ""};
}

// The checks run in order: count, blank types, blank names, then each row in turn. badRow receives
// the 1-based row of the first name refused, or 0 when the refusal is not about a row or nothing
// is refused.
std::optional<ChoiceRefusal> SepChoiceRefusal(std::string_view countText, const TypeTexts& types,
                                              const TypeTexts& names, const std::string& capture,
                                              const std::string& fsc, int* badRow) {
    if (badRow)
        *badRow = 0;
    int n = 0;
    if (auto refusal = CountChecks(
            countText,
            "It is necessary to specify the number of types before attempting this filtering process.", n))
        return refusal;
    if (AnyLeftBlank(types, n))
        return ChoiceRefusal{kTypesLeftBlank, kFillTitle};
    if (AnyLeftBlank(names, n))
        return ChoiceRefusal{kFilesLeftBlank, kFillTitle};
    for (int row = 1; row <= n; ++row) {
        const std::string& name = names[static_cast<std::size_t>(row - 1)];
        std::optional<ChoiceRefusal> refusal;
        if (name.size() > kMaxTypeFileName) {
            refusal = ChoiceRefusal{"Your file name now has over 250 characters.", kNameTitle};
        } else if (!IsBareFileName(name)) {
            refusal = ChoiceRefusal{"\"" + name +
                                        "\" is not a file name of its own: it must hold no folder, no \"..\" "
                                        "and no control character.",
                                    kNameTitle};
        } else {
            // Each name is compared exactly with the names in earlier rows only, so the later of
            // two equal names is the row reported. Names that differ only in case pass this check.
            for (int other = 1; other < row && !refusal; ++other)
                if (names[static_cast<std::size_t>(other - 1)] == name)
                    refusal = ChoiceRefusal{"Two of the types have the file name \"" + name +
                                                "\".  Each type needs a file of its own.",
                                            kNameTitle};
            // Both outputs of the row are checked against the capture through SameFile, and
            // against the strategy file both as text and through SameFile.
            for (const std::string& out : {name + ".PRO", name + ".NDX"}) {
                if (!refusal && (SameFile(out, capture) || out == fsc || SameFile(out, fsc)))
                    refusal = ChoiceRefusal{"The file " + out +
                                                " would replace the search file or its search strategy file.",
                                            kNameTitle};
                // A folder would stop the run after it began; a FIFO would hold it up until read.
                if (!refusal && IsNonRegularFile(out))
                    refusal = ChoiceRefusal{"The output file " + out + " is not a regular file.", kNameTitle};
            }
        }
        if (refusal) {
            if (badRow)
                *badRow = row;
            return refusal;
        }
    }
    return std::nullopt;
}

std::string SepInputRefusal(const std::string& capture) {
    if (capture.size() >= 4) {
        std::string ext = capture.substr(capture.size() - 4);
        for (char& c : ext)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (ext == ".PRO")
            return "Input file must not have .PRO extension.";
    }
    const std::string fsc = NameFilterOutputs(capture).fsc;
    if (SameFile(fsc, capture))
        return kCaptureNamedLikeOutputs;
    if (IsNonRegularFile(fsc))
        return "The output file " + fsc + " is not a regular file.";
    return {};
}

// Rows past the fifth are ignored. Slots without a row keep "", which matches no header.
// emptyLineAtEnd stays false, so End writes nothing extra.
DialogTypeChoice SepTypeChoice(const std::vector<TypeFileRow>& rows) {
    DialogTypeChoice choice;
    choice.allTypes = false;
    for (std::size_t k = 0; k < rows.size() && k < kDialogTypeSlots; ++k)
        choice.types[k] = rows[k].type;
    return choice;
}

// Every output is refused over the input before anything is opened. The writers are owned by
// writers and lent to slotWriters, so they must outlive the feed. Writers are opened before
// afterOpen and before BeginSeparateFiles hands them to the rules.
FilterResult RunSepEngine(DialogRules& rules, const SeparateFilesPaths& paths, Progress& progress,
                          const FilterOptions& options, PendingOutputs& outputs) {
    RefuseOutputOverInput(paths.input, paths.fsc);
    for (const TypeFileRow& row : paths.rows) {
        RefuseOutputOverInput(paths.input, row.name + ".PRO");
        RefuseOutputOverInput(paths.input, row.name + ".NDX");
    }
    LineReader reader(paths.input);
    OutputFile& fsc = outputs.Create(paths.fsc);
    std::vector<std::unique_ptr<RecordFileWriter>> writers;
    std::array<RecordFileWriter*, kDialogTypeSlots> slotWriters{};
    for (std::size_t k = 0; k < paths.rows.size() && k < kDialogTypeSlots; ++k) {
        writers.push_back(std::make_unique<RecordFileWriter>());
        writers.back()->Open(paths.rows[k].name + ".PRO", paths.rows[k].name + ".NDX", outputs);
        slotWriters[k] = writers.back().get();
    }
    if (options.afterOpen)
        options.afterOpen();
    rules.BeginSeparateFiles(slotWriters, &fsc, options.prevLineAtStart);

    const CaptureFeed feed = FeedCapture(reader, rules, progress, nullptr);
    // The totals add up every writer, including those of rows that received no record.
    FilterResult result;
    result.cancelled = feed.stopped;
    result.lines = feed.lines;
    for (const auto& w : writers) {
        result.records += w->RecordCount();
        result.proBytes += w->BytePos();
        result.proLines += w->OutLines();
    }
    result.fscLines = rules.StrategyLines();
    // A cancelled run returns its counts here, without closing writers, withdrawing files or
    // settling the strategy file.
    if (result.cancelled)
        return result;

    // The second count is every header seen, including headers whose records were dropped.
    progress.Finish(result.lines, rules.Headers());
    // A row that received no record has no files in the result.
    for (std::size_t k = 0; k < writers.size(); ++k) {
        // A row's last index entry is closed before its writer is closed.
        if (writers[k]->RecordCount() > 0) {
            writers[k]->CloseLastIndexEntry();
            writers[k]->Close();
            continue;
        }
        outputs.Withdraw(paths.rows[k].name + ".PRO");
        outputs.Withdraw(paths.rows[k].name + ".NDX");
    }
    SettleStrategyFile(result, paths.fsc, outputs);
    return result;
}

} // namespace qb
