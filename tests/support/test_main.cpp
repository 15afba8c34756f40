// Test entry point: widget tests run offscreen under one application object.
#include "platform/denormals/denormals.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
