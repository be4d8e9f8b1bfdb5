#include "polish/PolishCommands.h"

#include "polish/FrmRenumber.h"
#include "polish/LabelTools.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/Services.h"

namespace qb {

void InstallPolishCommands() {
    // The table is rebuilt on every install; the window hooks are registered once per process.
    static const bool hooked = [] {
        AddProgressWindowReset(ResetFrmRenumberForActivation);
        SetRenumberFormReset(ResetFrmRenumber);
        return true;
    }();
    (void)hooked;
    SetCommandRow(kCmdRenumberRecordLabels, {nullptr, RenumberRecordLabels});
}

} // namespace qb
