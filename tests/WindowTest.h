#pragma once
// The window tests' shared fixture: scripted prompts and collected error reports set before each test, and
// every hook cleared and every window unloaded after it, so that a test passes the same in any order and
// when it runs again in the same process.
#include "run/ProgressWindow.h"
#include "run/WindowSlot.h"
#include "widgets/Prompts.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qbtest {

// Puts back what the window side of the program keeps between commands, as a fresh program has it: the run
// state, the command table, every hook a test may set (prompts, error reporter, main face, yield hook, font
// options, cover form, clock, dialog owner), the shared common dialog, the sink's yield interval, and every
// window held in a slot (unloaded: the next use loads a fresh one, with its fields and font at their start).
void ForgetWindowState();

// The window of type W that its slot holds loaded, or null.
template <class W> W* LoadedWindow() {
    for (const QPointer<QWidget>& window : qb::LoadedWindows())
        if (auto* found = dynamic_cast<W*>(window.data()))
            return found;
    return nullptr;
}

// True while the progress window of type W is loaded and not idle: it shows a run under way, or a finished
// run waiting for its Okay, and so holds the main window.
template <class W> bool Busy() {
    const W* window = LoadedWindow<W>();
    return window && window->phase() != qb::ProgressWindow::Phase::Idle;
}

// Acts from the event loop once ready() holds (a modal window runs its own loop inside the command, a run
// yields to it); a test fails when the moment does not come.
void When(std::function<bool()> ready, std::function<void()> act, int triesLeft = 500);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { ForgetWindowState(); }

    qb::ScriptedPrompts prompts;
    std::vector<QString> errors; // what the error reporter was given
};

} // namespace qbtest
