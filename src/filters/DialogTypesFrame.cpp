#include "filters/DialogTypesFrame.h"

#include "filters/DialogTypes.h"
#include "filters/FilterFrame.h"
#include "filters/FilterNames.h"
#include "filters/FrmTypeChoice.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/Placement.h"
#include "run/RunFrame.h"
#include "run/RunState.h"

#include <QLineEdit>

namespace qb {

namespace {

// Chooses the capture and shows the window, in its entry state, over the main window's pane with the
// main window disabled. Reports its own errors (a cancelled dialog silently) and gives the main window back.
template <class Form>
void ChooseCaptureAndShow(Form& (*form)(), std::string (*refusal)(const std::string&), bool nameOneFile) {
    RunState& rs = Rs();
    try {
        const std::string chosen = ChooseCaptureFile(refusal);
        const FilterOutputNames names = NameFilterOutputs(chosen);
        rs.gsInFile = chosen;
        rs.gsBaseName = names.baseName;
        if (nameOneFile) {
            rs.gsProFile = names.pro;
            rs.gsNdxFile = names.ndx;
        }
        Form& window = form();
        window.ResetFields();
        PositionForm(&window);
        window.show();
        EnableMainWindow(false);
        window.activateWindow();
        window.txtHowManyTypes->setFocus();
        window.repaint();
    } catch (const RunTimeError& e) {
        ReportError(e, ErrorShown::Box);
        EnableMainWindow(true);
    }
}

// The run of a type-choice window's filter: the window turns into the run's progress window.
void RunInTypeWindow(FrmTypeChoice& form, const DialogRules& rules, FilterRun& run) {
    RunFrame frame(form);
    form.StartRun();
    Rs().giCancel = 0; // only a Cancel pressed during this run may stop it
    EnableMainWindow(false);
    frame.AlsoAtYield([&] { form.ShowTypeCounts(rules); });
    run.zeroRecords = [&] { form.ShowZeroRecords(); };
    run.finished = [&] { form.ShowResult(); };
    RunFilter(frame, run);
}

} // namespace

void GetPikInputFile() {
    ChooseCaptureAndShow(frmPikTypes, FilterInputRefusal, true);
}

void GetSepInputFile() {
    ChooseCaptureAndShow(frmSepTypes, SepInputRefusal, false);
}

void FilterDialogPik() {
    RunState& rs = Rs();
    FrmPikTypes* form = LoadedPikTypes();
    if (!form || !form->isVisible() || rs.gsInFile.empty())
        return; // Begin sends this command from a window with a chosen capture
    rs.gsWorkFile = rs.gsBaseName + ".FSC";
    const FilterPaths paths{rs.gsInFile, rs.gsProFile, rs.gsNdxFile, rs.gsWorkFile};
    const std::string prevLine = rs.gsPrevLine;
    DialogRules rules(PikTypeChoice(form->Types()));
    FilterRun run;
    run.engine = [&](Progress& progress, const FilterOptions& frameOptions, PendingOutputs& outputs) {
        FilterOptions options = frameOptions;
        options.prevLineAtStart = prevLine;
        return RunPikEngine(rules, paths, progress, options, outputs);
    };
    RunInTypeWindow(*form, rules, run);
}

void FilterDialogSep() {
    RunState& rs = Rs();
    FrmSepTypes* form = LoadedSepTypes();
    if (!form || !form->isVisible() || rs.gsInFile.empty() || form->ChosenRows().empty())
        return; // Begin sends this command from a window with a chosen capture and rows
    rs.gsWorkFile = rs.gsBaseName + ".FSC";
    const SeparateFilesPaths paths{rs.gsInFile, rs.gsWorkFile, form->ChosenRows()};
    const std::string prevLine = rs.gsPrevLine;
    DialogRules rules(SepTypeChoice(paths.rows));
    FilterRun run;
    run.engine = [&](Progress& progress, const FilterOptions& frameOptions, PendingOutputs& outputs) {
        FilterOptions options = frameOptions;
        options.prevLineAtStart = prevLine;
        return RunSepEngine(rules, paths, progress, options, outputs);
    };
    RunInTypeWindow(*form, rules, run);
}

} // namespace qb
