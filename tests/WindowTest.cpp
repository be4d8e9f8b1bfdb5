#include "WindowTest.h"

#include "platform/Clock.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/SharedDialogs.h"
#include "run/WindowSlot.h"
#include "widgets/CommonDialog.h"
#include "widgets/YieldingProgress.h"

#include <QTimer>

namespace qbtest {

void ForgetWindowState() {
    // The first call, before any test, notes the program's own interval.
    static const int yieldInterval = qb::YieldingProgress::DefaultIntervalMs();
    qb::SetPrompts(nullptr);
    qb::SetErrorReporter({});
    qb::SetRunYieldHook({});
    qb::SetFontOptionsDialog({});
    qb::SetCoverForm({});
    qb::SetTimeOfDaySource({});
    qb::SetDialogOwner(nullptr);
    qb::ClearCommandTable();
    qb::UnloadEveryWindow();
    qb::SetMainFace(nullptr); // after the windows: the main window may be the face
    qb::ResetCommonDialog();
    qb::Rs().Reset();
    qb::YieldingProgress::SetDefaultIntervalMs(yieldInterval);
}

void When(std::function<bool()> ready, std::function<void()> act, int triesLeft) {
    QTimer::singleShot(0, [ready, act, triesLeft] {
        if (ready())
            act();
        else if (triesLeft > 0)
            When(ready, act, triesLeft - 1);
        else
            ADD_FAILURE() << "the moment to act did not come";
    });
}

void WindowTest::SetUp() {
    qb::SetPrompts(&prompts);
    qb::SetErrorReporter([this](const QString& text) { errors.push_back(text); });
    // Every line yields, so that a cancel at line N is exact.
    qb::YieldingProgress::SetDefaultIntervalMs(0);
}

} // namespace qbtest
