#pragma once
// What the program's full-size tool windows (the file viewer and the sifter) build the same way: menus of
// numbered items, the tool-bar strip's buttons that stand for menu items, the buttons' hover colour, the
// strip, background and box of their layout, the window's own shortcuts coming before its controls' keys,
// and the font of the window's text box. The main window's menus send their codes the same way too.
#include "run/ToolFaces.h"

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class QAction;
class QEvent;
class QMainWindow;
class QMenu;
class QObject;
class QWidget;

namespace qb {

class Panel3D;
class ToolBarButton;

// A menu whose item i is named "<name>(<i>)" and calls clicked(i). A separator takes a number too.
struct NumberedMenu {
    const char* title;
    const char* name;
    std::vector<const char*> items; // nullptr: a separator
    int helpTopic;
    std::function<void(int index)> clicked;
};
// A window's menu handler, as a numbered menu calls it.
template <class Window> std::function<void(int)> ItemHandler(Window* window, void (Window::*handler)(int)) {
    return [window, handler](int index) { (window->*handler)(index); };
}
// The menus in the window's menu bar, left to right, each kept where into says (into[m] for menus[m]).
void AddNumberedMenus(QMainWindow* window, std::span<const NumberedMenu> menus,
                      std::span<QMenu** const> into);
// Item index of a numbered menu of window; nullptr for a separator or an index past the end.
QAction* NumberedMenuItem(const QObject* window, const QString& menu, int index);
// The shortcut key of a numbered menu's item.
struct ItemShortcut {
    const char* menu;
    int item;
    QKeyCombination key;
};
void SetItemShortcuts(const QObject* window, std::span<const ItemShortcut> shortcuts);

// A menu whose items send command codes: codes[i] is item i's, 0 for an item that sends none. Sends the
// code of item index as a menu does (SendMenuCommand); false when that item has no code (the caller
// handles it).
bool SendItemCode(std::span<const int> codes, int index);

// A tool-bar button: its caption, tip and picture, and the menu item a click on it triggers.
struct ToolButtonDef {
    const char* caption;
    const char* tip;
    Glyph glyph;
    const char* menu;
    int item;
};
// The buttons "cmdTB(i)", the main window's kind, left to right along the strip, each at least the
// design's width and wide enough for its caption; they take no focus (keys stay with the window's text
// box). The window's event filter sees their Enter and Leave, for ToolButtonHover. The window is made at
// least as wide as the strip's buttons.
std::vector<ToolBarButton*> BuildToolButtons(QWidget* strip, std::span<const ToolButtonDef> defs,
                                             QWidget* window);
// The same into the window's array of buttons, one for each def.
template <std::size_t N>
void BuildToolButtons(std::array<ToolBarButton*, N>& into, QWidget* strip, const ToolButtonDef (&defs)[N],
                      QWidget* window) {
    const std::vector<ToolBarButton*> buttons = BuildToolButtons(strip, defs, window);
    std::copy(buttons.begin(), buttons.end(), into.begin());
}
// For the window's event filter: the down face and caption colour of a tool-bar button the pointer enters,
// the up face of one it leaves. Returns the button entered, otherwise nullptr.
ToolBarButton* ToolButtonHover(QObject* watched, QEvent* event);

// The tool-bar strip's height in twips, as the main window's; the background starts under it.
inline constexpr qint64 kToolStripTwips = 885;
// The resize rule in twips: the background follows the window from backgroundTop down; the box inside it
// keeps its left and top, 250 at the right and bottomMargin at the bottom; a negative measure becomes 400.
struct ToolWindowLayoutTwips {
    qint64 backgroundHeight, boxWidth, boxHeight;
};
ToolWindowLayoutTwips ToolWindowResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                           qint64 boxLeft, qint64 boxTop, qint64 bottomMargin);
// Where the box of a tool window stands in its background (twips).
struct ToolWindowBox {
    qint64 left, top, bottomMargin;
};
// The window's central widget "central", with the tool-bar strip "pnlTB_Background" across its top and the
// background (named backgroundName) under it, raised panels; the mouse moving over the central widget or the
// background reaches the window's event filter.
struct ToolWindowPanels {
    Panel3D* strip;
    Panel3D* background;
};
ToolWindowPanels MakeToolWindowPanels(QMainWindow* window, const char* backgroundName);
// Lays the window out by the resize rule: the strip across the top, the background under it, the box in it.
void ApplyToolWindowLayout(QMainWindow* window, QWidget* strip, QWidget* background, QWidget* box,
                           const ToolWindowBox& place);

// Runs a command the window calls directly (not through DoCommand) and reports its run-time error in the
// error-recovery window, as the dispatcher would; a dialog's Cancel is silent. Returns false when an error
// was reported.
bool RunReported(const std::function<void()>& body);

// For the window's event filter: its menu items' shortcuts come before any key handling of its controls.
// Such a key is claimed at its ShortcutOverride and triggers its item when pressed. True when the event was
// one of these (the filter stops it).
bool TakeItemShortcut(const QWidget* window, QEvent* event);

// The font options, then the font dialog for box: the chosen font goes to box, and is saved under
// section when the options say so. A Cancel of the options changes nothing.
void ChooseBoxFont(QWidget* box, const QString& section);

} // namespace qb
