// Test main: one application object (with widgets, offscreen in CI, for the window tests; Qt Core only for
// the engine tests), a settings store and a working folder of the test's own.
#include "TestSupport.h"

#include <gtest/gtest.h>
#ifdef QB_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
#ifdef QB_TEST_WIDGETS
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::IsolateSettings();
    return RUN_ALL_TESTS();
}
