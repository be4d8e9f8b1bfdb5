#pragma once
// The record index builder as the content tools run it, with its progress window frmIndexing.
#include "run/ProgressWindow.h"

#include <memory>
#include <string>

class QPushButton;

namespace qb {

class MappedRecordLines;
class Panel3D;

class FrmIndexing : public ProgressWindow {
    Q_OBJECT
public:
    FrmIndexing();

    Panel3D* pnlIndexingLine;
    Panel3D* pnlLineOdom;
    Panel3D* pnlIndexingRecord;
    Panel3D* pnlRecOdom;
    QPushButton* cmdCancel;

    void ClearOdometers();
    void ShowCounts(long long lines, long long records);
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
};

// Loaded by its first use.
FrmIndexing& IndexingWindow();

// The index the builder writes for a record file: its base name + ".NDX", in the current directory.
std::string IndexNameFor(const std::string& proFile);

// Builds the index of the record file chosen in the open dialog (gsInFile, whose last extension is ".PRO"):
// sets gsProFile, gsBaseName and gsNdxFile (IndexNameFor), shows the progress window with the main window
// disabled, and writes the index. Leaves giCancel at 1 when the user cancelled or the file was refused (then
// the caller resets it and abandons its command), and glRecCount at the number of records after a full run.
// A run-time error is raised again after the window is cleaned up. Given mapped, reads the file through a
// mapping and hands it back there after a full run, for the tool's run to read the records through.
void BuildRecordIndex(std::unique_ptr<MappedRecordLines>* mapped = nullptr);

} // namespace qb
