#include "platform/Paths.h"

#include "platform/FileText.h"

#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <sys/stat.h>

namespace qb {

namespace {

constexpr char16_t kEscapedByte = 0xDC00; // + the byte (0x80 to 0xFF)

// The length of the valid UTF-8 sequence at s[i] (shortest form, no surrogate, at most U+10FFFF), or 0.
std::size_t ValidSequence(const std::string& s, std::size_t i, char32_t& code) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = static_cast<char32_t>(lead & 0x1F);
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = static_cast<char32_t>(lead & 0x0F);
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = static_cast<char32_t>(lead & 0x07);
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | static_cast<char32_t>(b(i + k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

QString FromPath(const std::string& path) {
    QString text;
    text.reserve(static_cast<qsizetype>(path.size()));
    for (std::size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        char32_t code = 0;
        if (byte < 0x80) {
            text.append(QChar(static_cast<char16_t>(byte)));
            ++i;
        } else if (const std::size_t length = ValidSequence(path, i, code)) {
            text.append(QString::fromUcs4(&code, 1));
            i += length;
        } else {
            text.append(QChar(static_cast<char16_t>(kEscapedByte + byte)));
            ++i;
        }
    }
    return text;
}

std::string ToPath(const QString& path) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    qsizetype run = 0; // start of the text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        const bool afterHigh = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (u < kEscapedByte + 0x80 || u > kEscapedByte + 0xFF || afterHigh)
            continue;
        bytes += QStringView(path).mid(run, i - run).toUtf8().toStdString();
        bytes.push_back(static_cast<char>(u - kEscapedByte));
        run = i + 1;
    }
    bytes += QStringView(path).mid(run).toUtf8().toStdString();
    return bytes;
}

QString ChosenFileName(const QString& chosen) {
    if (chosen.isEmpty() || Exists(ToPath(chosen)))
        return chosen;
    // Part by part from the root, each part that is not there as given looked for among the names that the
    // toolkit's dialog or the program's own views would have shown the same.
    const QStringList parts = chosen.split('/');
    std::string found = chosen.startsWith('/') ? "/" : "";
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QString& part = parts[p];
        if (part.isEmpty())
            continue;
        std::string next = ToPath(part);
        if (!Exists(found + next)) {
            DIR* dir = ::opendir(found.empty() ? "." : found.c_str());
            if (!dir)
                return chosen;
            const bool lossy = part.contains(QChar::ReplacementCharacter);
            int matches = 0;
            while (const dirent* item = ::readdir(dir)) {
                const std::string_view name(item->d_name);
                if (name == "." || name == "..")
                    continue;
                if ((lossy && QFile::decodeName(QByteArray(item->d_name)) == part) ||
                    ShownText(name) == part) {
                    next = item->d_name;
                    ++matches;
                }
            }
            ::closedir(dir);
            // A last part that nothing shows the same is a new file, in the folder found.
            if (matches > 1 || (matches == 0 && p + 1 < parts.size()))
                return chosen;
        }
        found += next;
        if (p + 1 < parts.size())
            found += "/";
    }
    return FromPath(found);
}

} // namespace qb
