// The sifter's reordering: Order moves the shown record to a position the user types; Write Order writes
// every record, in that order, to the reordered record file (base name + ".ORD").
#include "content/FrmSift.h"
#include "content/FrmWriting.h"
#include "content/Reorder.h"
#include "content/Sifter.h"
#include "content/SifterState.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

namespace qb {

namespace {

// Shows the record number at each position written, rather than the count of records written.
class RecordNumberProgress : public Progress {
public:
    RecordNumberProgress(Progress& sink, const std::vector<std::int32_t>& order)
        : sink_(sink), order_(order) {}
    bool Update(std::int64_t lines, std::int64_t records) override {
        return sink_.Update(lines, At(records));
    }
    void Finish(std::int64_t lines, std::int64_t records) override { sink_.Finish(lines, At(records)); }

private:
    std::int64_t At(std::int64_t position) const {
        return position >= 1 && static_cast<std::size_t>(position) < order_.size()
                   ? order_[static_cast<std::size_t>(position)]
                   : position;
    }
    Progress& sink_;
    const std::vector<std::int32_t>& order_;
};

} // namespace

void ReorderRecord() {
    RunState& rs = Rs();
    if (!SifterIsOpen() || SifterBusy() || rs.gsViewMode != kProView)
        return;
    // An answer that is no position is refused with a message; the order stays as it was.
    const std::optional<std::int32_t> n = AskRecordNumber(
        "lOrder: (1 to " + QString::number(rs.glNumRecs) + ")", "Reorder Records", "Reordering Error");
    if (!n)
        return;
    const std::int32_t position = MoveRecordInOrder(RecordOrder(), rs.glCurRec, *n);
    SifterWindow().ShowOrder(position);
    rs.giOrderDirty = 1; // also when the record stayed where it was
}

void WriteReorderedRecords() {
    if (!SifterIsOpen() || SifterBusy())
        return;
    RunState& rs = Rs();
    bool refused = false; // the order stays unwritten
    try {
        FrmWriting& window = WritingWindow();
        const SifterWritingScope scope;
        const std::string ordFile = rs.gsBaseName + ".ORD";
        RunFrame frame(window, {.placement = RunFrame::Options::Placement::OverWindow,
                                .over = &SifterWindow(),
                                .disableMain = false,
                                .interruptible = false});
        window.Begin(FrmWriting::kReorderedCaption);
        frame.Guard(
            [&] {
                window.ShowFile(ShownPath(ordFile));
                frame.ShowWindow();
                YieldToEventLoop();
                RecordNumberProgress progress(frame.Sink(), RecordOrder());
                const ReorderedWritten written =
                    WriteReorderedRecordFile(rs.gsNdxFile, rs.gsProFile, RecordOrder(), rs.glNumRecs, ordFile,
                                             progress, frame.Outputs(), &SiftedRecordsMapped());
                if (written.ownInput) {
                    window.ResetForRun();
                    frame.Abandon();
                    Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
                    refused = true;
                    return;
                }
                frame.CommitOutputs();
                window.ResetForRun();
                frame.HideWindow();
            },
            [&] {
                window.ResetForRun();
                frame.Abandon();
            });
    } catch (const RunTimeError& e) {
        // The sifter stays open with its order, still unwritten, so the user can try again or is asked at
        // the exit; an earlier reordered record file is as it was.
        RecordError(e);
        throw;
    }
    if (!refused)
        rs.giOrderDirty = 0;
}

} // namespace qb
