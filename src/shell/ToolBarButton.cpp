#include "shell/ToolBarButton.h"

#include <QMouseEvent>

namespace qb {

ToolBarButton::ToolBarButton(const QString& caption, const QString& hint, Glyph glyph, QWidget* parent)
    : QToolButton(parent), hint_(hint), up_(ToolFace(glyph, false)), downFace_(ToolFace(glyph, true)) {
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(kFaceSize, kFaceSize));
    setAutoRaise(false);
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setPointSizeF(7.5);
    setFont(f);
    ShowFace(false);
}

void ToolBarButton::ShowFace(bool down) {
    down_ = down;
    setIcon(down ? downFace_ : up_);
    QPalette pal = palette();
    // Only the enabled faces: a disabled button keeps the style's grey.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, down ? DownTextColour() : UpTextColour());
    setPalette(pal);
}

void ToolBarButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    emit MouseEnter();
}

void ToolBarButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    emit MouseExit();
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    Panel3D::mouseReleaseEvent(event);
}

} // namespace qb
