#pragma once
// Controls of the program's windows, made with the object names tests find them by, and placed by the
// design's numbers in twips.
#include "widgets/Panel3D.h"
#include "widgets/Screen.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QScrollArea;

namespace qb {

inline void PlaceTwips(QWidget* w, qint64 left, qint64 top, qint64 width, qint64 height) {
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}
// A control's place in the design, in twips: left, top, width, height.
struct TwipsBox {
    qint64 left, top, width, height;
};
inline void PlaceTwips(QWidget* w, TwipsBox at) {
    PlaceTwips(w, at.left, at.top, at.width, at.height);
}
inline void SetClientTwips(QWidget* w, qint64 width, qint64 height) {
    w->setFixedSize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}
// A label never cuts its caption short: it grows to the right when the face is wider than the design's.
inline void FitCaptionWidth(QWidget* w) {
    if (w->sizeHint().width() > w->width())
        w->resize(w->sizeHint().width(), w->height());
}
// The frame of a dialog: its title and a close button, nothing to minimise or maximise it with.
// Customised, so that the buttons are these and not the ones a window gets by default.
inline constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint;
// The windows were laid out in twips for an 8-point face; larger text would not fit their controls.
inline constexpr qreal kDesignPointSize = 8;
inline void UseDesignFont(QWidget* w) {
    QFont f = w->font();
    f.setPointSizeF(kDesignPointSize);
    w->setFont(f);
}
// The text a caption shows: its access-key marks taken out, a doubled "&&" shown as one "&".
QString CaptionText(QString caption);
// A window placed control by control in twips (no layout) whose captions need more room across in this
// face than the design gave them: every control's left edge and width are stretched by one factor, so
// that the widest caption fits and the columns stay lined up. Heights stay as designed.
void FitCaptionsAcross(QWidget* window);

inline Panel3D* MakePanel(QWidget* parent, const QString& name, Panel3D::Bevel bevel = Panel3D::Bevel::Inset,
                          const QString& caption = {}) {
    auto* panel = new Panel3D(parent, bevel);
    panel->setObjectName(name);
    if (!caption.isEmpty())
        panel->setCaption(caption);
    return panel;
}
inline Panel3D* MakePanel(QWidget* parent, const QString& name, Panel3D::Bevel bevel, TwipsBox at,
                          const QString& caption = {}) {
    Panel3D* panel = MakePanel(parent, name, bevel, caption);
    PlaceTwips(panel, at);
    return panel;
}
// A sunken panel that shows a path (elided in the middle when too long, the whole path as its tooltip).
inline Panel3D* MakePathPanel(QWidget* parent, const QString& name) {
    Panel3D* panel = MakePanel(parent, name);
    panel->setShowsPath(true);
    return panel;
}
inline Panel3D* MakePathPanel(QWidget* parent, const QString& name, TwipsBox at) {
    Panel3D* panel = MakePathPanel(parent, name);
    PlaceTwips(panel, at);
    return panel;
}

inline QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}
// A window's contents in a scroll area that fills the window, so that the window can be made smaller than its
// contents and still show each of its controls whole, scrolled to (Tab scrolls to the control it reaches).
// The controls keep their names, places, order and the focus; a window placed control by control keeps its
// size as the contents' least, one with a layout gives it to the contents; the window itself no longer holds
// a size of its own. Once for a window: a second call returns the same scroll area.
QScrollArea* ScrollContents(QWidget* window);
// The scroll area that holds window's contents (ScrollContents); null while they are the window's own.
QScrollArea* ContentsScrollArea(const QWidget* window);
// The least size at which w shows each of its controls whole, its text that wraps wrapped at width.
QSize LeastSize(const QWidget* w, int width);

// A label whose text wraps at blanks and slashes as a label's does, and within a part too long for a line
// (a long file name) wherever it must: however narrow, it shows its whole text, and asks no more room
// across than a few characters.
QLabel* MakeWrappingLabel(QWidget* parent, const QString& name);

// A window's button. Return and Enter press it while it has the focus, as Space does, and it is then drawn
// as the window's default; Enter in a box presses it only where the window makes it the default (a dialog's
// setDefault) or the box names it (PressOnReturn). The pointer's moves over it stay with it: passed on, they
// would reach the window's own move handler, which empties or replaces the status hint the button has just
// shown.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption);

// The button that Return and Enter press in window as its focus now stands, which MakeButton's buttons draw
// as the default: the push button that has the focus; else the button the box with the focus names
// (PressOnReturn); else, in a dialog, its default button; else none.
QPushButton* ButtonReturnPresses(const QWidget* window);
// Return and Enter in box press button (while it is shown and enabled), and do nothing else there.
void PressOnReturn(QWidget* box, QPushButton* button);

// The application's style made the desktop's with one change: a button that has the focus shows a mark of
// its own besides the default frame, so that the control Space presses is told at a glance. Once for the
// application; later calls do nothing.
void UseFocusMarkStyle();

// The button's window comes to the front as the active window and the button takes the focus, so that the
// keys the user presses next (Return, Space, Esc) answer that window rather than the one behind it.
void TakeFocusOn(QPushButton* button);

} // namespace qb
