#include "filters/FrmFilter.h"

#include "platform/Panel3D.h"
#include "platform/Screen.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace qb {

namespace {

// Geometry in twips (left, top, width, height).
struct Twips {
    int left, top, width, height;
};

void Place(QWidget* w, Twips t) {
    w->setGeometry(TwipsToPixelsX(t.left), TwipsToPixelsY(t.top), TwipsToPixelsX(t.width),
                   TwipsToPixelsY(t.height));
}

Panel3D* MakePanel(QWidget* parent, const char* name, Panel3D::Bevel bevel, Twips at,
                   const QString& caption = QString()) {
    auto* p = new Panel3D(parent, bevel);
    p->setObjectName(name);
    p->setCaption(caption);
    Place(p, at);
    return p;
}

// Label panels: the texts beside the panels, right-aligned against them.
void MakeLabel(QWidget* parent, const char* name, Twips at, const QString& caption) {
    MakePanel(parent, name, Panel3D::Bevel::None, at, caption)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

constexpr int kFormWidth = 7200;
constexpr int kFormHeight = 3780;

QPointer<FrmFilter>& Instance() {
    static QPointer<FrmFilter> form;
    return form;
}

} // namespace

FrmFilter::FrmFilter() : QWidget(nullptr) {
    setObjectName("frmFilter");
    setWindowTitle("Filtering");
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(kFormHeight));
    setMouseTracking(true);
    installEventFilter(this);

    MakePanel(this, "pnlBackground", Panel3D::Bevel::Raised, {0, 0, kFormWidth, kFormHeight});
    MakePanel(this, "SSPanel1", Panel3D::Bevel::Inset, {120, 120, 6960, 1350});
    MakePanel(this, "SSPanel2", Panel3D::Bevel::Inset, {120, 1590, 6960, 1500});

    MakeLabel(this, "Panel3D5", {240, 240, 2040, 315}, "Search File Unaltered:");
    pnlInFile = MakePanel(this, "pnlInFile", Panel3D::Bevel::Inset, {2340, 240, 4620, 315});
    MakeLabel(this, "Panel3D6", {240, 660, 2040, 315}, "Records Saved To:");
    pnlProFile = MakePanel(this, "pnlProFile", Panel3D::Bevel::Inset, {2340, 660, 4620, 315});
    MakeLabel(this, "Panel3D8", {240, 1080, 2040, 315}, "Index Saved To:");
    pnlIndexFile = MakePanel(this, "pnlIndexFile", Panel3D::Bevel::Inset, {2340, 1080, 4620, 315});

    MakeLabel(this, "Panel3D2", {240, 1710, 2040, 315}, "Processing Line:");
    pnlLineOdom = MakePanel(this, "pnlLineOdom", Panel3D::Bevel::Inset, {2340, 1710, 1800, 315});
    MakeLabel(this, "Panel3D4", {240, 2130, 2040, 315}, "Processing Record:");
    pnlRecOdom = MakePanel(this, "pnlRecOdom", Panel3D::Bevel::Inset, {2340, 2130, 1800, 315});
    pnlProgress = MakePanel(this, "pnlProgress", Panel3D::Bevel::Inset, {240, 2580, 6720, 375});
    pnlProgress->setFloodMode(true);

    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    Place(cmdCancel, {3000, 3210, 1200, 405});
    cmdCancel->setMouseTracking(true);
    cmdCancel->installEventFilter(this);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    cmdOkay = new QPushButton("OK", this);
    cmdOkay->setObjectName("cmdOkay");
    Place(cmdOkay, {3000, 3210, 1200, 405});
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });

    for (QWidget* child : findChildren<QWidget*>())
        if (child != cmdCancel)
            child->setMouseTracking(true);
    ResetFields();
}

void FrmFilter::ResetFields() {
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
    pnlProgress->setFloodPercent(0);
    pnlInFile->setCaption("");
    pnlProFile->setCaption("");
    pnlIndexFile->setCaption("");
    cmdCancel->setEnabled(true);
    cmdCancel->setVisible(true);
    cmdOkay->setEnabled(false);
    cmdOkay->setVisible(false);
}

void FrmFilter::ResetForActivation() {
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
    cmdOkay->setEnabled(false);
    cmdOkay->setVisible(false);
    pnlProgress->setFloodPercent(0);
}

void FrmFilter::ShowFinished(const QString& in, const QString& pro, const QString& ndx) {
    pnlInFile->setCaption(in);
    pnlProFile->setCaption(pro);
    pnlIndexFile->setCaption(ndx);
    cmdOkay->setVisible(true);
    cmdOkay->setEnabled(true);
    cmdCancel->setVisible(false);
    cmdOkay->setFocus();
}

void FrmFilter::ShowProgress(std::int64_t lines, std::int64_t records, int percent) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    if (records > 0) // the record odometer stays empty until the first record
        pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    pnlProgress->setFloodPercent(percent);
}

void FrmFilter::cmdCancel_Click() {
    Rs().giCancel = 1;
    ClearStatusPanels();
}

void FrmFilter::cmdOkay_Click() {
    Rs().giCancel = 0;
    ResetFilterForm();
    EnableMainWindow(true);
    hide();
}

void FrmFilter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SetStatusHint(" Quillbrook is cleaning up a search.");
}

void FrmFilter::closeEvent(QCloseEvent* event) {
    // The close box never leaves the main window disabled: it cancels a run, or stands for OK.
    if (running_) {
        event->ignore();
        if (cmdCancel->isEnabled())
            cmdCancel_Click();
        return;
    }
    event->accept();
    cmdOkay_Click();
}

void FrmFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == cmdCancel)
            SetStatusHint("Interrupt and quit this filtering.");
        else
            SetStatusHint("Quillbrook is filtering a search.");
    }
    return QWidget::eventFilter(watched, event);
}

FrmFilter& frmFilter() {
    QPointer<FrmFilter>& form = Instance();
    if (!form)
        form = new FrmFilter();
    return *form;
}

void InstallFilterFormHooks() {
    FilterFormHooks hooks;
    hooks.window = []() -> QWidget* { return &frmFilter(); };
    hooks.reset = [] { frmFilter().ResetFields(); };
    hooks.resetForActivation = [] { frmFilter().ResetForActivation(); };
    hooks.showFinished = [](const QString& in, const QString& pro, const QString& ndx) {
        frmFilter().ShowFinished(in, pro, ndx);
    };
    SetFilterFormHooks(hooks);
}

int FilterFloodPercent(std::int64_t lines, std::int64_t lineCount) {
    if (lines <= 0)
        return 0;
    const std::int64_t whole = lineCount > lines ? lineCount : lines;
    // The share is a fraction, rounded to the bar's whole percent (halves to even), not cut off.
    return static_cast<int>(std::nearbyint(static_cast<double>(lines) / static_cast<double>(whole) * 100.0));
}

} // namespace qb
