/*
 * Keeps a QFont as six text values in one named section of the settings store, through GetSetting
 * and SaveSetting. Loading trims each value and falls back to a default when it is missing or
 * unreadable. Saving writes all six keys in forms that loading reads back.
 */
#include "widgets/FontSettings.h"

#include "platform/Settings.h"

#include <charconv>

namespace qb {

namespace {
bool ReadBool(const QString& section, const char* key) {
    // Only "True" in any case, with blanks around it trimmed, reads as on; anything else, a
    // missing key included, reads as off.
    return GetSetting(section, key, "False").trimmed().compare("True", Qt::CaseInsensitive) == 0;
}
QString BoolText(bool b) {
    return b ? "True" : "False";
}
} // namespace

QFont LoadFontSetting(const QString& section) {
    const QString name = GetSetting(section, "FontName", "Courier New").trimmed();
    QFont font(name.isEmpty() ? QString("Courier New") : name);
    bool ok = false;
    const float size = GetSetting(section, "FontSize", "10").trimmed().toFloat(&ok);
    // A size that does not parse or lies outside (0, 1000), such as "abc", "0" or "5000", becomes
    // 10.
    font.setPointSizeF(ok && size > 0 && size < 1000 ? size : 10);
    font.setBold(ReadBool(section, "FontBold"));
    font.setItalic(ReadBool(section, "FontItalic"));
    font.setUnderline(ReadBool(section, "FontUnderline"));
    font.setStrikeOut(ReadBool(section, "FontStrikethru"));
    return font;
}

void SaveFontSetting(const QString& section, const QFont& font) {
    // A font with no point size of its own (pointSizeF not above 0) is stored as 10.
    const float size = font.pointSizeF() > 0 ? static_cast<float>(font.pointSizeF()) : 10.0F;
    char text[32];
    // With no format given, to_chars writes the shortest text that reads back to the same float,
    // and 32 bytes hold any float. No terminator is written, so the length comes from written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, size); // the shortest text that reads back
    SaveSetting(section, "FontName", font.family().trimmed());
    SaveSetting(section, "FontSize", QString::fromLatin1(text, static_cast<int>(written.ptr - text)));
    SaveSetting(section, "FontBold", BoolText(font.bold()));
    SaveSetting(section, "FontItalic", BoolText(font.italic()));
    SaveSetting(section, "FontUnderline", BoolText(font.underline()));
    SaveSetting(section, "FontStrikethru", BoolText(font.strikeOut()));
}

} // namespace qb
