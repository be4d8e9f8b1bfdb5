#include "content/FrmIndexing.h"

#include "content/RecordIndexBuilder.h"
#include "platform/Panel3D.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/Screen.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace qb {

namespace {

FrmIndexing* gIndexing = nullptr;

void SetMainPanel(MainFace::Panel panel, const QString& text) {
    if (MainFace* face = Main())
        face->SetPanelText(panel, text);
}

// Repaints the odometers on the yielding clock, not for every line.
class IndexingProgress final : public YieldingProgress {
public:
    IndexingProgress(const std::int32_t* cancel, FrmIndexing& window)
        : YieldingProgress(cancel), window_(window) {}

protected:
    void Repaint() override { window_.ShowCounts(lines(), records()); }

private:
    FrmIndexing& window_;
};

// The window goes away and the main window comes back; giCancel is left for the caller.
void CancelIndexing(FrmIndexing& window) {
    window.running = false;
    window.hide();
    EnableMainWindow(true);
}

void EndIndexing(FrmIndexing& window) {
    SetMainPanel(MainFace::Panel::FinishTime, TimeOfDayText());
    ShowElapsedTime();
    window.running = false;
    EnableMainWindow(true);
    window.hide();
}

} // namespace

FrmIndexing::FrmIndexing() : QWidget(nullptr, Qt::Dialog) {
    setObjectName("frmIndexing");
    setWindowTitle("Indexing Record File");
    QFont face = font(); // laid out for an 8-point face
    face.setPointSizeF(8);
    setFont(face);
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
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdCancel, &QPushButton::clicked, this, &FrmIndexing::cmdCancel_Click);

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

void FrmIndexing::ShowCounts(long long lines, long long records) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    if (records > 0)
        pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
}

void FrmIndexing::cmdCancel_Click() {
    Rs().giCancel = 1;
    ClearStatusPanels();
}

void FrmIndexing::closeEvent(QCloseEvent* event) {
    if (running) {
        cmdCancel_Click();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FrmIndexing::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && running) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::string IndexNameFor(const std::string& proFile) {
    return BaseNameOf(proFile) + ".NDX";
}

FrmIndexing& IndexingWindow() {
    if (!gIndexing)
        gIndexing = new FrmIndexing;
    return *gIndexing;
}

FrmIndexing* IndexingWindowIfLoaded() {
    return gIndexing;
}

void BuildRecordIndex() {
    RunState& rs = Rs();
    rs.gsProFile = rs.gsInFile;
    rs.gsBaseName = BaseNameOf(rs.gsProFile);
    rs.gsNdxFile = IndexNameFor(rs.gsProFile);

    FrmIndexing& window = IndexingWindow();
    window.ClearOdometers();
    PositionForm(&window);
    window.show();
    EnableMainWindow(false);
    window.repaint();
    ClearStatusPanels();
    SetMainPanel(MainFace::Panel::FileSize, QString::number(FileSize(rs.gsProFile)));
    SetMainPanel(MainFace::Panel::StartTime, TimeOfDayText());

    IndexBuildResult result;
    rs.giCancel = 0; // only a Cancel pressed during this run may stop it
    window.running = true;
    try {
        IndexingProgress progress(&rs.giCancel, window);
        result = WriteRecordIndex(rs.gsProFile, rs.gsNdxFile, progress);
    } catch (const RunTimeError& e) {
        rs.RecordError(e.number(), e.description());
        CancelIndexing(window);
        throw;
    }
    switch (result.outcome) {
    case IndexBuildResult::Outcome::Cancelled:
        CancelIndexing(window);
        return;
    case IndexBuildResult::Outcome::TooFewLabels:
        Prompt().Message("This does not appear to be a filtered record file.", "File Format Error",
                         MsgIcon::Critical);
        rs.giCancel = 1;
        CancelIndexing(window);
        EndIndexing(window);
        return;
    case IndexBuildResult::Outcome::Built:
        rs.glRecCount = static_cast<std::int32_t>(result.labels);
        EndIndexing(window);
        return;
    }
}

} // namespace qb
