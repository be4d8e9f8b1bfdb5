#pragma once
// Where text crosses between Qt's strings and the byte world, by what the text is: a file name, or text the
// user typed. Text shown from a file decodes through ShownText (platform/FileText.h).
#include <QString>
#include <QStringDecoder>
#include <string>
#include <string_view>

namespace qb {

// File names: the one conversion, both ways, and byte for byte: a name's valid UTF-8 is its text, and each
// byte that is not (a name made on another system) stands as one character of its own (U+DC80 to U+DCFF,
// which no valid UTF-8 gives), so ToPath(FromPath(bytes)) is bytes for every name and nothing is written
// under another name.
std::string ToPath(const QString& path);
QString FromPath(const std::string& path);

// The folder part of a path, with its slash ("" for a bare name): what a file's name beside it starts with.
inline std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its links are followed: writing to the path writes that file, so replacing
// it must too. A missing path is a new file of that name. Raises 75 where a link cannot be read, and on a
// loop of links.
std::string FollowLinks(std::string path);

// The current directory, byte for byte (the toolkit's own reading of it loses a name that is not UTF-8).
QString CurrentFolder();
// Makes folder current; false when it cannot be (it is not there, or not a folder one may enter).
bool MakeFolderCurrent(const QString& folder);

// A relative name made whole with the current directory in front (a whole path, or "", as it is): what a
// name means now, kept before a file dialog that may make another folder current.
std::string WholePath(const std::string& path);
// A file's name as the run windows' panels show it: a name without a folder, which the run wrote in (or
// read from) the current directory, made whole, so the user sees where the file is.
QString ShownPath(const std::string& path);

// A name chosen or typed in a file dialog of the toolkit, which shows a name's bytes that are not UTF-8 as
// U+FFFD (and hands back that lossy text) or not at all: when it is not there as given, the name of the file
// the user meant, found in its folder (each folder part likewise) as the one name that shows the same, in the
// dialog's showing or in the program's own (valid UTF-8 as UTF-8, other bytes as Windows-1252 characters);
// else the name as it was given.
QString ChosenFileName(const QString& chosen);

// Text the user types (markers, cover fields, search texts, terms, answers), and the program's messages built
// from it: kept as typed, as UTF-8 in the run state, in the files written and in the settings.
inline std::string TypedBytes(const QString& text) {
    return text.toStdString();
}
// A byte-order mark the user typed first is a character of the text, kept like the others.
inline QString TypedText(std::string_view bytes) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace qb
