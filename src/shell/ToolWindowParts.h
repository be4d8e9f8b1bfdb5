#pragma once
// What the program's full-size tool windows (the file viewer and the sifter) build the same way: menus of
// numbered items, the tool-bar strip's buttons that stand for menu items, the buttons' hover colour, the
// window's own shortcuts coming before its controls' keys, and the font of the window's text box.
#include "shell/ToolFaces.h"

#include <QString>
#include <functional>
#include <span>
#include <vector>

class QAction;
class QEvent;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QObject;
class QWidget;

namespace qb {

class ToolBarButton;

// A menu whose item i is named "<name>(<i>)" and calls clicked(i). A separator takes a number too.
struct NumberedMenu {
    const char* title;
    const char* name;
    std::vector<const char*> items; // nullptr: a separator
    int helpTopic;
    std::function<void(int index)> clicked;
};
QMenu* AddNumberedMenu(QMainWindow* window, const NumberedMenu& menu);
// Item index of a numbered menu of window; nullptr for a separator or an index past the end.
QAction* NumberedMenuItem(const QObject* window, const QString& menu, int index);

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
// For the window's event filter: the down face and caption colour of a tool-bar button the pointer enters,
// the up face of one it leaves. Returns the button entered, otherwise nullptr.
ToolBarButton* ToolButtonHover(QObject* watched, QEvent* event);

// Runs a command the window calls directly (not through DoCommand) and reports its run-time error in the
// error-recovery window, as the dispatcher would; a dialog's Cancel is silent. Returns false when an error
// was reported.
bool RunReported(const std::function<void()>& body);

// The menu item of window whose shortcut is the key pressed, if any.
QAction* ShortcutActionOf(const QWidget* window, const QKeyEvent* key);

// The font options, then the font dialog for box: the chosen font goes to box, and is saved under
// section when the options say so. A Cancel of the options changes nothing.
void ChooseBoxFont(QWidget* box, const QString& section);

} // namespace qb
