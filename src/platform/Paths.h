#pragma once
// Where text crosses between Qt's strings and the byte world, by what the text is: a file name, or text the
// user typed. Text shown from a file decodes through ShownText (platform/FileText.h).
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace qb {

// File names: the one conversion, both ways.
inline std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
inline QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Text the user types (markers, cover fields, search texts, terms, answers), and the program's messages built
// from it: kept as typed, as UTF-8 in the run state, in the files written and in the settings.
inline std::string TypedBytes(const QString& text) {
    return text.toStdString();
}
inline QString TypedText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace qb
