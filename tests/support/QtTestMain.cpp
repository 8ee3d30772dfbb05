// main() for test executables that need a Qt application object: the
// offscreen platform, so tests run without a display.
#include <QGuiApplication>
#include "platform/diagnostics/LeakSuppressions.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
