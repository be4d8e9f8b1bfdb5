#pragma once
// The main window's tool-bar buttons and the small widgets of its outlook bar.
#include "platform/Panel3D.h"

#include <QIcon>
#include <QToolButton>

namespace qb {

// What a button's picture shows.
enum class Glyph { Funnel, Lens, Page, Viewer, Terminal, Gear, Help, Exit };

// The button's face: the up face at rest, the down face while the pointer is over it.
QIcon ToolFace(Glyph glyph, bool down);
// The program's own icon (windows, the about box).
QIcon ProgramIcon();

// A 3-D tool-bar button: caption under its picture, a tooltip, a status hint, and hover faces.
class ToolBarButton : public QToolButton {
    Q_OBJECT
public:
    ToolBarButton(const QString& caption, const QString& hint, Glyph glyph, QWidget* parent);

    QString hint() const { return hint_; }
    bool FaceIsDown() const { return down_; }
    // The picture and text colour of the up or down face.
    void ShowFace(bool down);

    static QColor UpTextColour() { return QColor(0, 128, 128); }   // colour 3 of the 16-colour palette
    static QColor DownTextColour() { return QColor(128, 0, 128); } // colour 5

signals:
    void MouseEnter();
    void MouseExit();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString hint_;
    QIcon up_, downFace_;
    bool down_ = false;
};

// A 3-D panel that can be clicked (the outlook bar's caption strips).
class ClickPanel : public Panel3D {
    Q_OBJECT
public:
    explicit ClickPanel(QWidget* parent = nullptr) : Panel3D(parent, Bevel::Raised) {}
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qb
