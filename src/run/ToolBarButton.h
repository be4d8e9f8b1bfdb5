#pragma once
// The tool-bar buttons of the main window, the sifter and the file viewer, and the small widgets of the
// main window's outlook bar.
#include "run/ToolFaces.h"
#include "widgets/Panel3D.h"

#include <QIcon>
#include <QToolButton>

namespace qb {

// A 3-D tool-bar button: caption under its picture, a tooltip, a status hint, and hover faces.
class ToolBarButton : public QToolButton {
    Q_OBJECT
public:
    ToolBarButton(const QString& caption, const QString& hint, Glyph glyph, QWidget* parent);

    QString hint() const { return hint_; }
    bool FaceIsDown() const { return down_; }
    // The picture and text colour of the up or down face.
    void ShowFace(bool down);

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
