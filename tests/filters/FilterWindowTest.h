#pragma once
// The filter windows' tests: the shared window fixture with a stand-in main window, shown, and the filters'
// commands installed, in a temporary current folder.
#include "FakeMain.h"
#include "TestSupport.h"
#include "WindowTest.h"

#include "filters/FilterCommands.h"
#include "run/MainFace.h"

namespace qbtest {

class FilterWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        qb::InstallFilterCommands();
        qb::SetMainFace(&main);
        main.widget.show();
    }

    TempCwd cwd;
    FakeMain main;
};

} // namespace qbtest
