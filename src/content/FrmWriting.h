#pragma once
// frmWriting: the sifter writers' progress window (records, line within the record, output file).
#include <QWidget>

namespace qb {

class Panel3D;

class FrmWriting : public QWidget {
    Q_OBJECT
public:
    FrmWriting();

    static constexpr const char* kKeptCaption = "Writing Kept Records";

    Panel3D* Panel3D1;
    Panel3D* pnlRecord;
    Panel3D* Panel3D2;
    Panel3D* pnlLine;
    Panel3D* Panel3D3;
    Panel3D* pnlFile;

    // Sets the caption, empties the panels, centres the window, shows it and repaints it; a writer is then
    // under way until End.
    void Begin(const QString& caption);
    void ShowCounts(long long record, long long line);
    void ShowFile(const QString& name); // " " + name
    // Hides the window and gives it back its own caption.
    void End();
    bool Running() const { return running_; }

protected:
    // A writer has no interrupt: the close box and Esc do nothing while it runs.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool running_ = false;
};

// Loaded by its first use.
FrmWriting& WritingWindow();
FrmWriting* WritingWindowIfLoaded();

} // namespace qb
