/*
 * Converts file names between Qt strings and their bytes, makes relative names whole against the
 * current directory, recovers a name chosen in a file dialog that could not show its bytes, and
 * follows symbolic links. ToPath and FromPath are the pair every other function here goes through.
 * ChosenFileName reads folders with opendir and compares each entry as it would be shown.
 */
#include "platform/Paths.h"

#include "platform/FileText.h"
#include "platform/RunTimeError.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qb {

namespace {

// lstat, so a dangling link counts as there.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

QString FromPath(const std::string& path) {
    return DecodedText(path, OtherBytes::Escaped);
}

QString CurrentFolder() {
    std::error_code failed;
    const std::filesystem::path current = std::filesystem::current_path(failed);
    // An empty string when the current directory cannot be read.
    return failed ? QString() : FromPath(current.string());
}

bool MakeFolderCurrent(const QString& folder) {
    return !folder.isEmpty() && ::chdir(ToPath(folder).c_str()) == 0;
}

std::string WholePath(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    // On failure the relative name comes back as given.
    return ec ? path : whole.string();
}

QString ShownPath(const std::string& path) {
    return FromPath(WholePath(path));
}

std::string ToPath(const QString& path) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    qsizetype run = 0; // start of the text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        const bool afterHigh = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        // Only characters in the escaped-byte range stand for a raw byte; a low surrogate right
        // after a high one is half of a real pair and stays text.
        if (u < kEscapedByte + 0x80 || u > kEscapedByte + 0xFF || afterHigh)
            continue;
        // The ordinary text since the last escaped character goes out as UTF-8, then the escaped
        // character becomes its single byte in 0x80..0xFF.
        bytes += QStringView(path).mid(run, i - run).toUtf8().toStdString();
        bytes.push_back(static_cast<char>(u - kEscapedByte));
        run = i + 1;
    }
    // The text after the last escaped character.
    bytes += QStringView(path).mid(run).toUtf8().toStdString();
    return bytes;
}

QString ChosenFileName(const QString& chosen) {
    // A name that is there as given comes back unchanged.
    if (chosen.isEmpty() || Exists(ToPath(chosen)))
        return chosen;
    // Part by part from the root, each part that is not there as given looked for among the names that the
    // toolkit's dialog or the program's own views would have shown the same.
    const QStringList parts = chosen.split('/');
    std::string found = chosen.startsWith('/') ? "/" : "";
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QString& part = parts[p];
        // Empty parts, from a leading or doubled slash, add nothing.
        if (part.isEmpty())
            continue;
        std::string next = ToPath(part);
        if (!Exists(found + next)) {
            DIR* dir = ::opendir(found.empty() ? "." : found.c_str());
            if (!dir)
                return chosen;
            // A part holding U+FFFD is also compared with the toolkit's own decoding of each
            // entry.
            const bool lossy = part.contains(QChar::ReplacementCharacter);
            int matches = 0;
            while (const dirent* item = ::readdir(dir)) {
                const std::string_view name(item->d_name);
                if (name == "." || name == "..")
                    continue;
                if ((lossy && QFile::decodeName(QByteArray(item->d_name)) == part) ||
                    ShownText(name) == part) {
                    // The last match is kept, but the count decides: two matches leave the name as
                    // given.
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

std::string FollowLinks(std::string path) {
    // At most 40 links are followed; one more raises ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(path, ec).string();
        if (ec)
            RaiseFromErrno(ec.value(), kErrPathFileAccess);
        // A relative target resolves against the link's folder: "a/b" pointing to "c" becomes
        // "a/c".
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + target;
    }
    RaiseFromErrno(ELOOP, kErrPathFileAccess);
}

} // namespace qb
