/*
 * Finds the help file beside the program, opens it at a topic through the prompt service with a
 * message when that fails, and looks up a widget's topic.
 */
#include "run/Help.h"

#include "platform/Paths.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>

namespace qb {

QString HelpFilePath() {
    return QDir(FromPath(Rs().gsAppPath)).filePath(kHelpFileName);
}

void ShowHelpTopic(int topic) {
    const QString file = HelpFilePath();
    if (!QFileInfo::exists(file)) {
        Prompt().Message("The help file " + QDir::toNativeSeparators(file) + " was not found.", "Help",
                         MsgIcon::Exclamation);
        return;
    }
    // A false return means the file exists but nothing on the desktop could open it.
    if (!Prompt().ShowHelp(file, topic))
        Prompt().Message("The help file " + QDir::toNativeSeparators(file) +
                             " could not be opened: no program on this desktop opens it.",
                         "Help", MsgIcon::Exclamation);
}

int HelpTopicOf(const QWidget* w) {
    // Walks up the parent chain, so the widget's own topic wins over a parent's.
    for (; w; w = w->parentWidget()) {
        const QVariant topic = w->property(kHelpTopicProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    // No widget in the chain carries the property.
    return 0;
}

} // namespace qb
