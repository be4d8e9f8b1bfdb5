#include "platform/Settings.h"

#include "platform/RunTimeError.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qb {

namespace {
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

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) {
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QVariant value = store.value(Path(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

long long GetSettingNumber(const QString& section, const QString& key, long long defaultValue) {
    bool ok = false;
    const long long value = GetSetting(section, key).trimmed().toLongLong(&ok);
    return ok ? value : defaultValue;
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    if (!QDir().mkpath(Folder()))
        RaiseError(kErrPathFileAccess);
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    store.setValue(Path(section, key), value);
    store.sync();
    if (store.status() != QSettings::NoError)
        RaiseError(kErrPathFileAccess);
}

} // namespace qb
