#pragma once
// Pictures compared as images: what an icon or a label shows, reduced to a short printable key, so that
// EXPECT_EQ says which picture was shown instead of only whether one was set.
#include "run/ToolFaces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QEnterEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <string>

namespace qbtest {

// The pixels' size and a digest of them; "none" for an empty picture.
inline std::string PictureKey(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return "none";
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
           digest.result().toHex().left(16).toStdString();
}

// What the icon shows at side x side pixels.
inline std::string PictureKey(const QIcon& icon, int side) {
    return icon.isNull() ? std::string("none") : PictureKey(icon.pixmap(side, side));
}

// A tool-bar button under the pointer and after it: at rest it shows the up face of glyph, on Enter the
// down face with the hover caption colour, on Leave the up face again.
inline void ExpectPictureSwap(QAbstractButton* button, qb::Glyph glyph) {
    ASSERT_NE(button, nullptr);
    const std::string name = button->objectName().toStdString() + " \"" + button->text().toStdString() + "\"";
    const std::string up = PictureKey(qb::ToolFace(glyph, false), qb::kFaceSize);
    const std::string down = PictureKey(qb::ToolFace(glyph, true), qb::kFaceSize);
    EXPECT_NE(up, down) << name;
    EXPECT_EQ(PictureKey(button->icon(), qb::kFaceSize), up) << name << " at rest";
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(PictureKey(button->icon(), qb::kFaceSize), down) << name << " under the pointer";
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), qb::FaceDownColour()) << name;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(PictureKey(button->icon(), qb::kFaceSize), up) << name << " after the pointer left";
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), qb::FaceUpColour()) << name;
}

} // namespace qbtest
