#pragma once
// A display font kept in a section of the settings store as six texts: FontName, FontSize, FontBold,
// FontItalic, FontUnderline, FontStrikethru.
#include <QFont>
#include <QString>

namespace qb {

// The stored font; a missing or unreadable value falls back to its default (Courier New, 10, plain).
QFont LoadFontSetting(const QString& section);
// Writes all six keys: the size as its shortest decimal text (10, 10.5), the styles as True or False.
void SaveFontSetting(const QString& section, const QFont& font);

} // namespace qb
