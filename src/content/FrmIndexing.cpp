/*
 * Runs the record index builder for the content tools and shows its progress. BuildRecordIndex
 * derives gsProFile, gsBaseName and gsNdxFile from gsInFile, clears the odometers, and inside a
 * RunFrame calls WriteRecordIndex, whose counts reach the window through ShowProgress and
 * ShowCounts. The result's outcome chooses the ending: a full build commits the outputs, stores
 * the record count and hides the window. A cancel, a refused index name or a file with too few
 * labels abandons the frame and leaves giCancel at 1 for the caller.
 */
#include "content/FrmIndexing.h"

#include "content/RecordIndexBuilder.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QGridLayout>
#include <QPushButton>

namespace qb {

namespace {

WindowSlot<FrmIndexing> gIndexing;

} // namespace

// The window has Cancel only; a full run hides it instead of waiting for Okay.
FrmIndexing::FrmIndexing() : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}) {
    setObjectName("frmIndexing");
    setWindowTitle("Indexing Record File");
    UseDesignFont(this);
    auto* grid = new QGridLayout(this);

    pnlIndexingLine = new Panel3D(this, Panel3D::Bevel::None);
    pnlIndexingLine->setObjectName("pnlIndexingLine");
    pnlIndexingLine->setCaption("Scanning line number:");
    pnlLineOdom = new Panel3D(this);
    pnlLineOdom->setObjectName("pnlLineOdom");
    pnlIndexingRecord = new Panel3D(this, Panel3D::Bevel::None);
    pnlIndexingRecord->setObjectName("pnlIndexingRecord");
    pnlIndexingRecord->setCaption("Indexing record number:");
    pnlRecOdom = new Panel3D(this);
    pnlRecOdom->setObjectName("pnlRecOdom");
    for (Panel3D* odometer : {pnlLineOdom, pnlRecOdom}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1500));
    }
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    grid->addWidget(pnlIndexingLine, 0, 0);
    grid->addWidget(pnlLineOdom, 0, 1);
    grid->addWidget(pnlIndexingRecord, 1, 0);
    grid->addWidget(pnlRecOdom, 1, 1);
    grid->addWidget(cmdCancel, 2, 1, Qt::AlignRight);
    resize(TwipsToPixelsX(4800), TwipsToPixelsY(1800));
}

void FrmIndexing::ClearOdometers() {
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
}

// A record count of 0 leaves the record odometer as it was, so it stays blank after ClearOdometers
// until the first record.
void FrmIndexing::ShowCounts(long long lines, long long records) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    if (records > 0)
        pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
}

// The line total is not used: this window has no progress bar.
void FrmIndexing::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t) {
    ShowCounts(lines, records);
}

// The ".NDX" name is built from BaseNameOf(proFile), the same base name BuildRecordIndex stores in
// gsBaseName.
std::string IndexNameFor(const std::string& proFile) {
    return BaseNameOf(proFile) + ".NDX";
}

FrmIndexing& IndexingWindow() {
    return gIndexing.Get();
}

void BuildRecordIndex(std::unique_ptr<MappedRecordLines>* mapped) {
    RunState& rs = Rs();
    // The chosen file is taken as the record file, and the other names follow from it.
    rs.gsProFile = rs.gsInFile;
    rs.gsBaseName = BaseNameOf(rs.gsProFile);
    rs.gsNdxFile = IndexNameFor(rs.gsProFile);

    FrmIndexing& window = IndexingWindow();
    window.ClearOdometers();
    RunFrame frame(window);
    // The builder leaves giCancel at 1 for its caller after a Cancel or a refusal.
    const auto abandon = [&frame] { frame.Abandon(/*keepCancelFlag=*/true); };
    frame.Guard(
        [&] {
            frame.ShowWindow();
            frame.StartPanels(rs.gsProFile, false);
            const IndexBuildResult result =
                WriteRecordIndex(rs.gsProFile, rs.gsNdxFile, frame.Sink(), frame.Outputs(), mapped);
            // Outputs left behind by an interrupted write are reported first, whatever the outcome
            // below.
            if (result.settled.Any())
                Prompt().Message(FromPath(InterruptedWriteText(result.settled)), kInterruptedWriteTitle,
                                 MsgIcon::Information);
            switch (result.outcome) {
            case IndexBuildResult::Outcome::Cancelled:
                abandon();
                return;
            // The refusal text comes from the builder; giCancel is set here before abandoning.
            case IndexBuildResult::Outcome::IndexNameRefused:
                Prompt().Message(FromPath(result.refusal), "File Open Error", MsgIcon::Exclamation);
                rs.giCancel = 1;
                abandon();
                return;
            case IndexBuildResult::Outcome::TooFewLabels:
                Prompt().Message("This does not appear to be a filtered record file.", "File Format Error",
                                 MsgIcon::Critical);
                rs.giCancel = 1;
                // Unlike the other failures, this one finishes the panels before abandoning.
                frame.FinishPanels();
                abandon();
                return;
            case IndexBuildResult::Outcome::Built:
                // The index is kept only on a full build, and the label count is narrowed into the
                // 32-bit glRecCount.
                frame.CommitOutputs();
                rs.glRecCount = Narrow<std::int32_t>(result.labels);
                frame.FinishPanels();
                frame.HideWindow();
                return;
            }
        },
        abandon);
}

} // namespace qb
