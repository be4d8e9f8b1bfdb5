#pragma once
// Where tool windows go: over the main window's pane, kept on its screen, or centred.
#include <QtGlobal>

class QSize;
class QWidget;

namespace qb {

// Places a tool window over the main window's pane, kept on the screen (pure rule on twips).
struct TwipsPoint {
    qint64 left, top;
};
TwipsPoint PositionRule(qint64 mainLeft, qint64 mainTop, qint64 paneLeft, qint64 stripHeight,
                        qint64 screenWidth, qint64 screenHeight, qint64 formWidth, qint64 formHeight);
void PositionForm(QWidget* frm);
// Keeps a top-level window, its frame counted, wholly on the available area of the screen that holds most of
// it (the primary screen when none does), by the rule that places the tool windows: where it lies wholly
// there it stays; otherwise it is moved as little as needed, and made smaller only where it does not fit.
// A window not shown yet has no frame so far: it is placed without one.
void KeepOnScreen(QWidget* frm);
// A window that has grown from the size before (its text longer, its boxes wider) stays by that rule on the
// screen that held most of it before it grew, not on one it has grown into.
void KeepGrownWindowOnScreen(QWidget* frm, const QSize& before);
// Centres a window on the screen when it is in the normal state.
void CenterForm(QWidget* frm);
// Centres a window over another one, kept on that one's screen, and makes it the other's own, so that the
// window system keeps it in front of it.
void PlaceOver(QWidget* frm, QWidget* over);

} // namespace qb
