#pragma once
// Controls of the content tools' windows, made with the object names tests find them by.
#include "platform/Panel3D.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace qb {

inline Panel3D* MakePanel(QWidget* parent, const char* name, Panel3D::Bevel bevel = Panel3D::Bevel::Inset,
                          const QString& caption = {}) {
    auto* panel = new Panel3D(parent, bevel);
    panel->setObjectName(name);
    if (!caption.isEmpty())
        panel->setCaption(caption);
    return panel;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// A tool window's face: laid out for an 8-point font.
inline void UseToolWindowFace(QWidget* window) {
    QFont face = window->font();
    face.setPointSizeF(8);
    window->setFont(face);
}

// A tool window's button: Enter in a box never presses it.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace qb
