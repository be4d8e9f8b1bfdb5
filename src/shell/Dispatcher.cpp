/*
 * Keeps one table from command code to a row of pre-step and target, filled through SetCommandRow
 * and emptied by ClearCommandTable. DoCommand runs a row's pre-step, then its target, zeroing the
 * record count before and after. A RunTimeError is recorded in the run state, the pointer reset,
 * the error passed to the reporter unless it is the cancel, and the main-window enabler called
 * when one is set.
 */
#include "shell/Dispatcher.h"

#include "platform/RunTimeError.h"
#include "platform/Screen.h"
#include "shell/RunState.h"

#include <map>

namespace qb {

namespace {
// A function-local static, built on first use whatever the order of static initialisation.
std::map<int, CommandRow>& Table() {
    static std::map<int, CommandRow> table;
    return table;
}
std::function<void(const QString&)> gReporter;
std::function<void()> gEnableMain;
} // namespace

void SetCommandRow(int code, CommandRow row) {
    Table()[code] = std::move(row);
}
void ClearCommandTable() {
    Table().clear();
}
void SetErrorReporter(std::function<void(const QString&)> reporter) {
    gReporter = std::move(reporter);
}
void SetMainWindowEnabler(std::function<void()> enable) {
    gEnableMain = std::move(enable);
}

void ResetRecordCount() {
    Rs().glRecCount = 0;
}

void DoCommand(int code) {
    try {
        ResetRecordCount();
        auto it = Table().find(code);
        if (it != Table().end()) {
            // Copy: a target may change the table (tests) while it runs.
            CommandRow row = it->second;
            // A false pre-step returns at once, skipping the target and the closing reset.
            if (row.preStep && !row.preStep())
                return;
            if (row.target)
                row.target();
        }
        ResetRecordCount();
    } catch (const RunTimeError& e) {
        Rs().RecordError(e.number(), e.description());
        SetPointer(Pointer::Default);
        // Every error but the cancel goes to the reporter, number and description on two lines;
        // with no reporter set nothing is shown here.
        if (e.number() != kErrCancel && gReporter)
            gReporter(QString("Error number") + QString::fromLatin1(Rs().gsErrNum.c_str()) + "\r\n" +
                      QString::fromLatin1(Rs().gsErrDesc.c_str()));
        ResetRecordCount();
        if (gEnableMain)
            gEnableMain();
    }
}

} // namespace qb
