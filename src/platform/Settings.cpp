/*
 * Keeps per-user settings in one INI file through QSettings, in the generic config location plus
 * the app name unless UseSettingsFolder set another folder first. Each read and each save opens
 * the file anew, so a save is on disk when it returns. File names go through ToPath and are stored
 * as text when those bytes are valid UTF-8, else as a byte array that GetPathSetting turns back
 * through FromPath.
 */
#include "platform/Settings.h"

#include "platform/Paths.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <string>

namespace qb {

namespace {
// Empty until Folder computes it or UseSettingsFolder sets it; setting it empty makes the next
// Folder call compute the default again.
QString gFolder;

QString Folder() {
    if (gFolder.isEmpty())
        gFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + kSettingsApp;
    return gFolder;
}

QString Path(const QString& section, const QString& key) {
    return section + "/" + key;
}
} // namespace

void UseSettingsFolder(const QString& folder) {
    gFolder = folder;
}

QString SettingsFilePath() {
    return Folder() + "/" + kSettingsApp + ".ini";
}

namespace {
QVariant Value(const QString& section, const QString& key) {
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    // A store that cannot be read counts as missing: the invalid QVariant makes the getters return
    // their default.
    if (store.status() != QSettings::NoError)
        return {};
    return store.value(Path(section, key));
}

void SaveValue(const QString& section, const QString& key, const QVariant& value) {
    // Creates the folder, parents included, before a write; failure raises 75.
    if (!QDir().mkpath(Folder()))
        RaiseError(kErrPathFileAccess);
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    store.setValue(Path(section, key), value);
    // sync writes the file now, so the status checked next reflects this write.
    store.sync();
    if (store.status() != QSettings::NoError)
        RaiseError(kErrPathFileAccess);
}
} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) {
    const QVariant value = Value(section, key);
    return value.isValid() ? value.toString() : defaultValue;
}

void SavePathSetting(const QString& section, const QString& key, const QString& path) {
    const std::string name = ToPath(path);
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    // Stateless decoding of the whole name: hasError is set when any byte sequence is not valid
    // UTF-8, and then the raw bytes are saved so they come back unchanged.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decodes only when made a string
    if (utf8.hasError())
        SaveValue(section, key, bytes);
    else
        SaveValue(section, key, path);
}

QString GetPathSetting(const QString& section, const QString& key, const QString& defaultValue) {
    const QVariant value = Value(section, key);
    if (!value.isValid())
        return defaultValue;
    // A byte-array value is one that SavePathSetting stored for a name that is not valid UTF-8.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return FromPath(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    return value.toString();
}

long long GetSettingNumber(const QString& section, const QString& key, long long defaultValue) {
    bool ok = false;
    // Trimmed first, so " 42 " gives 42; an empty value or "4x" fails toLongLong and gives
    // defaultValue.
    const long long value = GetSetting(section, key).trimmed().toLongLong(&ok);
    return ok ? value : defaultValue;
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    SaveValue(section, key, value);
}

} // namespace qb
