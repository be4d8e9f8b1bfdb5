#include "widgets/FormParts.h"

#include "widgets/TextLines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// The room across that w's caption needs, with the margins its kind draws it in; 0 for a control without
// a caption of its own (a box, a bar, a path).
int CaptionRoom(const QWidget* w) {
    if (const auto* panel = qobject_cast<const Panel3D*>(w))
        return panel->caption().isEmpty() || panel->showsPath()
                   ? 0
                   : panel->sizeHint().width() + 2 * panel->frameWidth();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return 0;
        const QStyle* style = button->style();
        return button->fontMetrics().horizontalAdvance(CaptionText(button->text())) +
               style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    return 0;
}

// A control the window places itself (not one a layout places).
bool PlacedByHand(const QWidget* w) {
    return !w->isWindow() && w->parentWidget() && !w->parentWidget()->layout();
}

bool IsReturn(const QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// The button drawn as the default follows the focus: as it moves, the window's buttons are drawn again.
void RedrawButtons(const QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->update();
}

// A push button that Return and Enter press while it has the focus, drawn meanwhile as its window's default
// (ButtonReturnPresses). An auto-default button would be pressed too, but a dialog without a default of its
// own would make the first such button the default that Enter in any box presses.
class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void initStyleOption(QStyleOptionButton* option) const override {
        QPushButton::initStyleOption(option);
        option->features.setFlag(QStyleOptionButton::DefaultButton, ButtonReturnPresses(window()) == this);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (IsReturn(event)) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QPushButton::focusInEvent(event);
        RedrawButtons(window());
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPushButton::focusOutEvent(event);
        RedrawButtons(window());
    }
};

// Return and Enter in a box press the button the box names (PressOnReturn): a child of the box, by name.
class ReturnPresses : public QObject {
public:
    ReturnPresses(QWidget* box, QPushButton* button) : QObject(box), button_(button) {
        setObjectName(kName);
        box->installEventFilter(this);
    }
    static ReturnPresses* Of(const QWidget* box) {
        return dynamic_cast<ReturnPresses*>(box->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }
    QPushButton* Button() const { return button_.data(); }
    void SetButton(QPushButton* button) { button_ = button; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && button_)
            button_->update(); // drawn as the default while the box has the focus
        if (event->type() != QEvent::KeyPress || !IsReturn(static_cast<QKeyEvent*>(event)))
            return false;
        if (button_ && button_->isVisible() && button_->isEnabled())
            button_->click();
        return true;
    }

private:
    static constexpr const char* kName = "qbReturnPresses";
    QPointer<QPushButton> button_;
};

// The wrapping label: a label's face and sizes, its text laid out by a text layout that may break a word.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

    int heightForWidth(int width) const override {
        return TextHeight(width - Chrome().width()) + Chrome().height();
    }
    QSize sizeHint() const override {
        const int across =
            std::min(fontMetrics().horizontalAdvance(text()) + 1, kHintCharacters * CharWidth());
        return {across + Chrome().width(), heightForWidth(across + Chrome().width())};
    }
    QSize minimumSizeHint() const override {
        return {kLeastCharacters * CharWidth() + Chrome().width(),
                fontMetrics().height() + Chrome().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect inside = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        QTextLayout layout(text(), font());
        BreakIntoLines(layout, inside.width());
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, inside.topLeft());
    }

private:
    static constexpr int kHintCharacters = 60, kLeastCharacters = 8;
    int CharWidth() const { return fontMetrics().averageCharWidth(); }
    // The room the frame, the contents margins and the margin take round the text.
    QSize Chrome() const {
        const QMargins m = contentsMargins();
        return {2 * (frameWidth() + margin()) + m.left() + m.right(),
                2 * (frameWidth() + margin()) + m.top() + m.bottom()};
    }
    int TextHeight(int width) const {
        QTextLayout layout(text(), font());
        return BreakIntoLines(layout, width);
    }
};

// The desktop's style, and a dotted frame inside a push button that has the focus, in its caption's colour
// (as the frame's look, by the keyboard only): the desktop's own mark may look just as its default button's
// frame does.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button || !option->state.testFlag(State_HasFocus) ||
            !option->state.testFlag(State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen dotted(option->palette.color(QPalette::ButtonText), 0, Qt::CustomDashLine);
        dotted.setDashPattern({1, 1});
        painter->setPen(dotted);
        painter->setBrush(Qt::NoBrush);
        // Two pixels in from the frame, so that it is not taken for a part of it.
        painter->drawRect(subElementRect(SE_PushButtonFocusRect, button, widget).adjusted(2, 2, -3, -3));
        painter->restore();
    }
};

} // namespace

void UseFocusMarkStyle() {
    if (!QApplication::style() || dynamic_cast<const FocusMarkStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new FocusMarkStyle(QApplication::style()->name()));
}

QPushButton* ButtonReturnPresses(const QWidget* window) {
    const QWidget* focus = window ? window->focusWidget() : nullptr;
    if (auto* button = qobject_cast<QPushButton*>(const_cast<QWidget*>(focus)))
        return button;
    if (const ReturnPresses* named = focus ? ReturnPresses::Of(focus) : nullptr)
        return named->Button() && named->Button()->isVisible() ? named->Button() : nullptr;
    // A dialog presses its own default button (a box passes the key on to it).
    if (qobject_cast<const QDialog*>(window))
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible())
                return button;
    return nullptr;
}

void PressOnReturn(QWidget* box, QPushButton* button) {
    if (ReturnPresses* named = ReturnPresses::Of(box))
        named->SetButton(button);
    else
        new ReturnPresses(box, button);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new CommandButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMouseTracking(true);
    button->setAttribute(Qt::WA_NoMousePropagation);
    return button;
}

QLabel* MakeWrappingLabel(QWidget* parent, const QString& name) {
    auto* label = new WrappingLabel(parent);
    label->setObjectName(name);
    return label;
}

void TakeFocusOn(QPushButton* button) {
    QWidget* window = button->window();
    window->raise();
    window->activateWindow();
    button->setFocus();
}

QString CaptionText(QString caption) {
    caption.replace("&&", QString(QChar(1)));
    caption.remove('&');
    caption.replace(QChar(1), "&");
    return caption;
}

void FitCaptionsAcross(QWidget* window) {
    window->ensurePolished();
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    double stretch = 1;
    for (const QWidget* w : controls)
        if (PlacedByHand(w) && w->width() > 0)
            stretch = std::max(stretch, static_cast<double>(CaptionRoom(w)) / w->width());
    if (stretch <= 1)
        return;
    const auto across = [stretch](int x) { return static_cast<int>(std::lround(x * stretch)); };
    for (QWidget* w : controls) {
        if (!PlacedByHand(w))
            continue;
        const QRect g = w->geometry();
        const int left = across(g.x());
        w->setGeometry(left, g.y(), across(g.x() + g.width()) - left, g.height());
    }
    const int width = across(window->width());
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(width);
    else
        window->resize(width, window->height());
}

namespace {
constexpr const char* kContentsScrollName = "qbContentsScroll";
} // namespace

QScrollArea* ContentsScrollArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(kContentsScrollName, Qt::FindDirectChildrenOnly);
}

QScrollArea* ScrollContents(QWidget* window) {
    if (QScrollArea* scroll = ContentsScrollArea(window))
        return scroll;
    const QSize own = window->size();
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The contents go into the scroll area while it is hidden and within the window: a control moved keeps
    // whether it was hidden, and its place in the window's focus chain.
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(kContentsScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName("scrolledContents");
    scroll->setWidget(contents);
    if (QLayout* layout = window->layout())
        contents->setLayout(layout);
    else
        contents->setMinimumSize(own);
    for (QWidget* control : controls)
        if (!control->isWindow() && control->parentWidget() == window)
            control->setParent(contents);
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scroll->show();
    return scroll;
}

QSize LeastSize(const QWidget* w, int width) {
    QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
    if (w->hasHeightForWidth())
        least.setHeight(std::max(least.height(), w->heightForWidth(std::max(width, least.width()))));
    return least;
}

} // namespace qb
