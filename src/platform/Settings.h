#pragma once
// The per-user settings store: section/key/text values under the application name "noopqb3b".
#include <QString>

namespace qb {

inline constexpr const char* kSettingsApp = "noopqb3b";

// The stored text, or defaultValue when the key is missing or the store cannot be read.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = {});
// Writes at once; raises 75 when the store cannot be written.
void SaveSetting(const QString& section, const QString& key, const QString& value);
// A file name (the text of the one file-name conversion, platform/Paths.h), stored so that its bytes come
// back as they were: as its text where it is valid UTF-8; else as its bytes, which the store writes as text
// too
// ("@ByteArray(" and the name, each byte above 127 as \xHH, then ")").
void SavePathSetting(const QString& section, const QString& key, const QString& path);
QString GetPathSetting(const QString& section, const QString& key, const QString& defaultValue = {});
// The stored value read as a whole number; defaultValue when missing or not a number.
long long GetSettingNumber(const QString& section, const QString& key, long long defaultValue);

// Tests keep their store in a folder of their own.
void UseSettingsFolder(const QString& folder);
QString SettingsFilePath();

} // namespace qb
