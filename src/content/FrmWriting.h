#pragma once
// frmWriting: the sifter writers' progress window (records, line within the record, output file).
#include "run/ProgressWindow.h"

class QGridLayout;
class QLabel;

namespace qb {

class Panel3D;

class FrmWriting : public ProgressWindow {
    Q_OBJECT
public:
    FrmWriting();

    static constexpr const char* kKeptCaption = "Writing Kept Records";
    static constexpr const char* kReorderedCaption = "Writing Reordered Records";
    // Keep, Keep Express and Unkeep, waiting to mark the shown record in the index.
    static constexpr const char* kKeepingCaption = "Keeping Record";
    static constexpr const char* kUnkeepingCaption = "Unkeeping Record";

    Panel3D* Panel3D1;
    Panel3D* pnlRecord;
    Panel3D* Panel3D2;
    Panel3D* pnlLine;
    Panel3D* Panel3D3;
    Panel3D* pnlFile;
    // Shown only while the write waits for a keep file another program holds.
    QLabel* lblLockWait;

    // Sets the caption and empties the panels, before the run frame shows the window; the record and line
    // counts are shown for a writer, hidden for a wait that writes no records. A writer has no interrupt:
    // the close box and Esc do nothing while it runs.
    enum class Counts { Shown, Hidden };
    void Begin(const QString& caption, Counts counts = Counts::Shown);
    void ShowCounts(long long record, long long line);
    void ShowFile(const QString& name); // " " + name
    // While a write waits for a file another program holds (what: "the keep file" or "the record index" and
    // its name; path as the File panel shows it): that another program is using it, and that Esc stops the
    // wait, the window grown to show the whole text and repainted. EndLockWait puts the window back to its
    // counts and its own size.
    void ShowLockWait(const QString& what, const QString& path);
    void EndLockWait();
    // The writers report the line within the record as lines and the records written as records.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // Gives the window back its own caption and counts.
    void ResetForRun() override;

private:
    static constexpr int kOwnWidthTwips = 5400, kOwnHeightTwips = 1700;
    static constexpr int kLockWaitRow = 3;
    void ShowAs(const QString& caption, Counts counts);
    void FitToText();
    // The window's rows (held here: on a short screen they may move into a scroll area).
    QGridLayout* grid_;
};

// Loaded by its first use.
FrmWriting& WritingWindow();

} // namespace qb
