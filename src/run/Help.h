#pragma once
// Help: the help file "QUIL3_B.HLP" in the program's folder, opened at a topic by the desktop's handler;
// a message says when it is missing. Widgets keep their topic in the property kHelpTopicProperty.
#include <QString>

class QWidget;

namespace qb {

inline constexpr const char* kHelpFileName = "QUIL3_B.HLP";
inline constexpr const char* kHelpTopicProperty = "helpTopic";
QString HelpFilePath();
void ShowHelpTopic(int topic);
// The topic of w or of its nearest parent that has one (the F1 key on the active window).
int HelpTopicOf(const QWidget* w);

} // namespace qb
