#include "run/ToolBarButton.h"

#include <QMouseEvent>
#include <functional>

namespace qb {

namespace {

// Watches a button and its window for the ways the pointer leaves the button without a Leave: Qt sends none
// to a window that a modal window blocks, nor to a hidden or disabled one.
class PointerGoneWatch final : public QObject {
public:
    PointerGoneWatch(QWidget* button, std::function<void()> gone)
        : QObject(button), button_(button), gone_(std::move(gone)) {
        button->installEventFilter(this);
        if (QWidget* window = button->window(); window != button)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool gone = watched == button_ ? type == QEvent::Hide ||
                                                   (type == QEvent::EnabledChange && !button_->isEnabled())
                                             : type == QEvent::WindowBlocked || type == QEvent::Hide;
        if (gone)
            gone_();
        return false;
    }

private:
    QWidget* button_;
    std::function<void()> gone_;
};

} // namespace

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
    // However the pointer left (a modal window over the button's window, the window hidden or disabled),
    // the hover face goes.
    new PointerGoneWatch(this, [this] {
        if (!down_)
            return;
        ShowFace(false);
        emit MouseExit();
    });
}

void ToolBarButton::ShowFace(bool down) {
    down_ = down;
    setIcon(down ? downFace_ : up_);
    QPalette pal = palette();
    // Only the enabled faces: a disabled button keeps the style's grey.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, down ? FaceDownColour() : FaceUpColour());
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
