#include "polish/LineTools.h"

#include "polish/DeleteLabels.h"
#include "polish/Divide.h"
#include "polish/LineBreaks.h"
#include "polish/PageBreaks.h"
#include "polish/Renumber.h"
#include "polish/ReplaceLabels.h"
#include "polish/Undelimit.h"
#include "records/RecordFileLimit.h"

namespace qb {

const QString kLineToolListA = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.BRK Files|*.BRK|"
                               ".FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListB = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.RNK Files|*.RNK|"
                               ".SRT Files|*.SRT|.BRK Files|*.BRK|.FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListC =
    "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|.PRO Files|*.PRO";
const QString kLineToolListD = "All Files (*.*)|*.*";

namespace {

// An input that names the tool's own output type is refused before the run derives its name.
std::function<std::optional<InputRefusal>(const std::string&)> RefuseOwnExtension(std::string_view ext) {
    return [ext](const std::string& input) -> std::optional<InputRefusal> {
        const std::string text = OwnExtensionRefusal(input, ext);
        if (text.empty())
            return std::nullopt;
        return InputRefusal{QString::fromStdString(text), kOwnExtensionTitle};
    };
}

// A record file past the limit of one (RecordFileSizeRefusal) refused first, then what refusal refuses.
std::function<std::optional<InputRefusal>(const std::string&)>
RefusingPastTheLimit(std::function<std::optional<InputRefusal>(const std::string&)> refusal) {
    return [refusal = std::move(refusal)](const std::string& input) -> std::optional<InputRefusal> {
        if (const std::optional<Refusal> tooLarge = RecordFileSizeRefusal(input))
            return InputRefusal{tooLarge->text, tooLarge->title};
        return refusal ? refusal(input) : std::nullopt;
    };
}

// The tools with a save step after list B: Delete, Undelimit, Replace.
LineToolSetup SavedToListD(const char* title) {
    LineToolSetup setup;
    setup.title = title;
    setup.outputLabel = "Output File:";
    setup.openFilter = kLineToolListB;
    setup.saveFilter = kLineToolListD;
    setup.pathBreak = "\r\n";
    setup.resetCountBeforeOpen = true;
    setup.disableMainBeforeOpen = true;
    return setup;
}

// The Breaks tools: no save step, the output named after the input with the tool's extension.
LineToolSetup Breaks(const char* title, const char* outputLabel, const char* openFilter, const char* ext) {
    LineToolSetup setup;
    setup.title = title;
    setup.outputLabel = outputLabel;
    setup.openFilter = openFilter;
    setup.deriveOutput = [ext](const std::string& input) { return DerivedOutputName(input, ext); };
    setup.pathBreak = "\r\n";
    setup.disableMainBeforeOpen = true;
    setup.refuseInput = RefuseOwnExtension(ext);
    setup.forgetInputAtEnd = true;
    return setup;
}

} // namespace

std::vector<LineToolInfo>& LineTools() {
    static std::vector<LineToolInfo> tools = [] {
        std::vector<LineToolInfo> rows;

        LineToolSetup renumber;
        renumber.title = "Renumber Record File";
        renumber.outputLabel = "Renumbered File:";
        renumber.openFilter = kLineToolListA;
        renumber.saveFilter = kLineToolListC;
        renumber.pathBreak = "\r\n\r\n";
        renumber.makeRule = [] { return std::make_unique<RenumberRule>(); };
        rows.push_back({"renumber", "INPUT OUTPUT", renumber});

        LineToolSetup del = SavedToListD("Delete Record Labels");
        del.makeRule = [] { return std::make_unique<DeleteLabelsRule>(); };
        rows.push_back({"delete", "INPUT OUTPUT", del});

        LineToolSetup undelimit = SavedToListD("Undelimit Dialog Records");
        undelimit.makeRule = [] { return std::make_unique<UndelimitRule>(); };
        rows.push_back({"undelimit", "INPUT OUTPUT", undelimit});

        // The mode and texts come from frmReplaceLabels (the window side fills in makeRule and onCancel)
        // or from the runner's options.
        LineToolSetup replace = SavedToListD("Replace Record Labels");
        replace.disableMainBeforeOpen = false;
        rows.push_back(
            {"replace", "--single TEXT | --double BEGIN,END | --surround BEGIN,END INPUT OUTPUT", replace});

        LineToolSetup lineBreaks = Breaks(
            "Remove Hard Line Breaks", "Reformatted File:", ".PRO Files |*.PRO|All Files (*.*)|*.*|", ".FMT");
        lineBreaks.makeRule = [] { return std::make_unique<LineBreaksRule>(); };
        rows.push_back({"linebreaks", "INPUT", lineBreaks});

        // The records per page come from the input box (the window side fills in beforeRun and
        // makeRule) or from the runner's option.
        LineToolSetup pageBreaks = Breaks(
            "Insert Hard Page Breaks", "Page-broken file:", ".PRO Files |*.PRO|All Files (*.*)|*.*", ".BRK");
        rows.push_back({"pagebreaks", "--per N INPUT", pageBreaks});

        LineToolSetup divide;
        divide.title = "Divide Records To Files";
        divide.outputLabel = "Output File:";
        divide.openFilter = kLineToolListB;
        divide.pathBreak = "\r\n";
        divide.resetCountBeforeOpen = true;
        divide.disableMainBeforeOpen = true;
        divide.refuseInput = [](const std::string& input) -> std::optional<InputRefusal> {
            if (!DivideWouldWriteItsInput(input))
                return std::nullopt;
            return InputRefusal{kOwnInputText, kOwnInputTitle};
        };
        // The rule creates the numbered files itself, named after the input's base name.
        auto baseName = std::make_shared<std::string>();
        divide.deriveOutput = [baseName](const std::string& input) {
            *baseName = DerivedBaseName(input);
            return std::string();
        };
        divide.showPathsWhileRunning = true;
        divide.makeRule = [baseName] { return std::make_unique<DivideRule>(*baseName); };
        rows.push_back({"divide", "INPUT", divide});

        // Every tool but Divide writes a record file from its input, no smaller than a record file may be
        // when the input is larger; Divide writes each record, without its label, to a file of its own.
        for (LineToolInfo& row : rows)
            if (std::string_view(row.tool) != "divide")
                row.setup.refuseInput = RefusingPastTheLimit(std::move(row.setup.refuseInput));
        return rows;
    }();
    return tools;
}

LineToolInfo* FindLineTool(std::string_view tool) {
    for (LineToolInfo& info : LineTools())
        if (tool == info.tool)
            return &info;
    return nullptr;
}

} // namespace qb
