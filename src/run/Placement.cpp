#include "run/Placement.h"

#include "run/MainFace.h"
#include "widgets/FormParts.h"
#include "widgets/Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace qb {

namespace {

// The screen the main window is on (the primary one before it exists).
const QScreen* MainScreen() {
    if (Main() && Main()->Widget()->screen())
        return Main()->Widget()->screen();
    return QGuiApplication::primaryScreen();
}

// The screen the main window is on, in twips of the whole desktop.
struct ScreenRectTwips {
    qint64 left, top, width, height;
};
ScreenRectTwips ScreenTwips() {
    const QScreen* screen = MainScreen();
    const QRect px = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {PixelsToTwipsX(px.x()), PixelsToTwipsY(px.y()), PixelsToTwipsX(px.width()),
            PixelsToTwipsY(px.height())};
}

// The window's frame moved as little as needed to lie wholly within area (its top-left corner when it is
// larger than the area).
QPoint KeptWithin(QRect frame, const QRect& area) {
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    return frame.topLeft();
}

// The screen whose available area holds the largest part of frame; the primary screen when none holds any.
const QScreen* ScreenHoldingMostOf(const QRect& frame) {
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = frame.intersected(screen->availableGeometry());
        const qint64 area = static_cast<qint64>(shared.width()) * shared.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

} // namespace

TwipsPoint PositionRule(qint64 mainLeft, qint64 mainTop, qint64 paneLeft, qint64 stripHeight,
                        qint64 screenWidth, qint64 screenHeight, qint64 formWidth, qint64 formHeight) {
    qint64 left = mainLeft + paneLeft + 200;
    qint64 top = mainTop + stripHeight + 750;
    if (left < 200)
        left = 200;
    else if (screenWidth - left < formWidth)
        left = screenWidth - formWidth - 200;
    if (top < 500)
        top = 500;
    else if (screenHeight - top < formHeight)
        top = screenHeight - formHeight - 200;
    return {left, top};
}

void PositionForm(QWidget* frm) {
    if (!frm)
        return;
    qint64 mainLeft = 0, mainTop = 0, paneLeft = 0, strip = 0;
    if (MainFace* main = Main()) {
        const QRect g = main->Widget()->frameGeometry();
        mainLeft = PixelsToTwipsX(g.x());
        mainTop = PixelsToTwipsY(g.y());
        paneLeft = main->PaneLeftTwips();
        strip = main->ToolBarStripHeightTwips();
    }
    // A window not shown yet has no frame: the main window's frame stands in for it, so that the title bar
    // the window manager adds is counted too.
    QSize frame = frm->frameGeometry().size();
    if (!frm->isVisible() && frame == frm->size())
        if (MainFace* main = Main())
            frame += main->Widget()->frameGeometry().size() - main->Widget()->size();
    // The rule keeps the window on the main window's screen: it works in that screen's coordinates, so
    // that a main window on a second screen does not send its tool windows back to the first.
    const ScreenRectTwips screen = ScreenTwips();
    const TwipsPoint p =
        PositionRule(mainLeft - screen.left, mainTop - screen.top, paneLeft, strip, screen.width,
                     screen.height, PixelsToTwipsX(frame.width()), PixelsToTwipsY(frame.height()));
    QPoint at(TwipsToPixelsX(p.left + screen.left), TwipsToPixelsY(p.top + screen.top));
    // Wholly within the screen's available area, off the panels the desktop keeps for itself (a task bar).
    if (const QScreen* s = MainScreen())
        at = KeptWithin(QRect(at, frame), s->availableGeometry());
    frm->move(at);
}

ScreenFit FitRule(QSize wanted, QSize least, QSize frame, QSize area, int scrollBar, bool canScroll) {
    const QSize room = area - frame;
    bool down = least.height() > room.height(), across = least.width() > room.width();
    if ((!down && !across) || !canScroll)
        return {wanted.boundedTo(room).expandedTo(least), false};
    // A bar one way takes room the other way.
    down = down || least.height() + scrollBar > room.height();
    across = across || least.width() + scrollBar > room.width();
    const QSize bars(down ? scrollBar : 0, across ? scrollBar : 0);
    return {(wanted.expandedTo(least) + bars).boundedTo(room), true};
}

namespace {
// The margins of frm's frame round its own area: those the window system tells. A window shown again is
// not framed anew at once, and the window system tells no frame until the window manager has framed it:
// meanwhile the frame of a shown window that has one (the main window first) stands in, since the window
// manager frames them alike.
QMargins FrameMargins(const QWidget* frm) {
    const auto of = [](const QWidget* w) {
        const QRect frame = w->frameGeometry(), own = w->geometry();
        return QMargins(own.left() - frame.left(), own.top() - frame.top(), frame.right() - own.right(),
                        frame.bottom() - own.bottom());
    };
    const QMargins own = of(frm);
    if (!own.isNull() || !frm->isVisible())
        return own;
    std::vector<const QWidget*> framed;
    if (Main())
        framed.push_back(Main()->Widget());
    for (const QWidget* w : QApplication::topLevelWidgets())
        framed.push_back(w);
    for (const QWidget* w : framed)
        if (w != frm && w->isVisible() && !of(w).isNull())
            return of(w);
    return own;
}

// KeepOnScreen on the given screen, for a window whose frame lies at frame. Where the window system has
// told no frame yet, a move places the window's own area, not its frame. A window no larger than the area is
// moved wholly onto it (Always) or left where it is (WhenTooLarge); contents that must scroll go into their
// scroll area at once (Now) or once the events in hand are over (Later).
enum class Keeping { Always, WhenTooLarge };
enum class Scrolling { Now, Later };
void KeepOn(QWidget* frm, const QRect& frame, const QMargins& margins, const QScreen* screen, Keeping keeping,
            Scrolling scrolling) {
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int bar = frm->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frm);
    // Contents already in a scroll area want the window's size less the bars it shows.
    const QScrollArea* scroll = ContentsScrollArea(frm);
    QSize wanted = frm->size();
    if (scroll)
        wanted -= QSize(scroll->verticalScrollBar()->isVisibleTo(frm) ? bar : 0,
                        scroll->horizontalScrollBar()->isVisibleTo(frm) ? bar : 0);
    const QSize least =
        LeastSize(scroll ? scroll->widget() : frm, std::min(wanted.width(), area.width() - around.width()));
    const ScreenFit fit = FitRule(wanted, least, around, area.size(), bar, !qobject_cast<QMainWindow*>(frm));
    if (keeping == Keeping::WhenTooLarge && fit.size == frm->size() && fit.scrolls == (scroll != nullptr))
        return;
    if (fit.scrolls && !scroll) {
        if (scrolling == Scrolling::Later) {
            QTimer::singleShot(0, frm, [frm] { KeepOnScreen(frm); });
            return;
        }
        ScrollContents(frm);
    }
    if (fit.size != frm->size())
        frm->resize(fit.size);
    const QPoint at = KeptWithin(QRect(frame.topLeft(), frm->size() + around), area);
    if (at == frame.topLeft())
        return;
    const bool framed = frm->frameGeometry() != frm->geometry();
    frm->move(framed ? at : at + QPoint(margins.left(), margins.top()));
}

// The margins of frm's frame and where that lies.
struct Framed {
    QMargins margins;
    QRect frame;
};
Framed FramedAt(const QWidget* frm) {
    const QMargins margins = FrameMargins(frm);
    return {margins, frm->geometry().marginsAdded(margins)};
}
} // namespace

void KeepOnScreen(QWidget* frm) {
    if (!frm)
        return;
    const Framed f = FramedAt(frm);
    KeepOn(frm, f.frame, f.margins, ScreenHoldingMostOf(f.frame), Keeping::Always, Scrolling::Now);
}

void KeepGrownWindowOnScreen(QWidget* frm, const QSize& before) {
    if (!frm)
        return;
    const Framed f = FramedAt(frm);
    KeepOn(frm, f.frame, f.margins, ScreenHoldingMostOf(QRect(f.frame.topLeft(), before.grownBy(f.margins))),
           Keeping::Always, Scrolling::Later);
}

void FitOnScreen(QWidget* frm) {
    if (!frm || (frm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const Framed f = FramedAt(frm);
    KeepOn(frm, f.frame, f.margins, ScreenHoldingMostOf(f.frame), Keeping::WhenTooLarge, Scrolling::Now);
}

void PlaceOver(QWidget* frm, QWidget* over) {
    if (!frm || !over)
        return;
    const QRect o = over->frameGeometry();
    const QSize size = frm->frameGeometry().size();
    QRect placed(QPoint(o.x() + (o.width() - size.width()) / 2, o.y() + (o.height() - size.height()) / 2),
                 size);
    if (const QScreen* screen = over->screen())
        placed.moveTopLeft(KeptWithin(placed, screen->availableGeometry()));
    frm->move(placed.topLeft());
    frm->winId(); // the native window, so that it can be given an owner
    over->winId();
    if (QWindow* handle = frm->windowHandle())
        handle->setTransientParent(over->windowHandle());
}

void CenterForm(QWidget* frm) {
    if (!frm || (frm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QScreen* screen = MainScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize size = frm->frameGeometry().size();
    frm->move(s.x() + (s.width() - size.width()) / 2, s.y() + (s.height() - size.height()) / 2);
}

} // namespace qb
