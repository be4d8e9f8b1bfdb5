#pragma once
// File content is bytes; paths cross between Qt and the byte world here.
#include <QFile>
#include <QString>
#include <string>

namespace qb {

inline std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
inline QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
// Text of a file shown on screen: one byte is one character.
inline QString FromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

} // namespace qb
