#pragma once
// Where tool windows go: over the main window's pane, kept on its screen, or centred.
#include <QSize>
#include <QtGlobal>

class QWidget;

namespace qb {

// Places a tool window over the main window's pane, kept on the screen (pure rule on twips).
struct TwipsPoint {
    qint64 left, top;
};
TwipsPoint PositionRule(qint64 mainLeft, qint64 mainTop, qint64 paneLeft, qint64 stripHeight,
                        qint64 screenWidth, qint64 screenHeight, qint64 formWidth, qint64 formHeight);
void PositionForm(QWidget* frm);
// How a window fits the available area of its screen, in pixels (pure rule): wanted is the size it would
// have, least the smallest at which it shows every control, frame what its frame adds across and down; the
// size given is the window's own. Larger than the area, it is made smaller, down to least. Where least does
// not fit and its contents can scroll, they scroll: the window takes its wanted size and the room for the
// scroll bars it then needs, within the area.
struct ScreenFit {
    QSize size;
    bool scrolls;
};
ScreenFit FitRule(QSize wanted, QSize least, QSize frame, QSize area, int scrollBar, bool canScroll);
// Keeps a top-level window, its frame counted, wholly on the available area of the screen that holds most of
// it (the primary screen when none does), by the rule that places the tool windows: where it lies wholly
// there it stays; otherwise it is moved as little as needed, and made smaller only where it does not fit
// (FitRule): a window taller or wider than the screen gives it, other than a main window, shows its contents
// in a scroll area (ScrollContents). A window not shown yet has no frame so far: it is placed without one.
void KeepOnScreen(QWidget* frm);
// A window that has grown from the size before (its text longer, its boxes wider) stays by that rule on the
// screen that held most of it before it grew, not on one it has grown into. Its contents go into a scroll
// area once the growth is over, not while its layout is at work.
void KeepGrownWindowOnScreen(QWidget* frm, const QSize& before);
// A window larger than the available area of its screen, its frame counted, is made to fit it by that rule
// (made smaller, or its contents scrolled) and kept wholly on it; one that fits is left as it is. Maximised,
// minimised and full-screen windows are left to the window system.
void FitOnScreen(QWidget* frm);
// Centres a window on the screen when it is in the normal state.
void CenterForm(QWidget* frm);
// Centres a window over another one, kept on that one's screen, and makes it the other's own, so that the
// window system keeps it in front of it.
void PlaceOver(QWidget* frm, QWidget* over);

} // namespace qb
