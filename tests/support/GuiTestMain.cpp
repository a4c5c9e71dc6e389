// Test main for the window tests: one QApplication under the offscreen
// platform for the whole run (gtest may list tests before any environment is set).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include "history/HistoryRecording.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallHistoryRecording();  // as the program does at start
    return RUN_ALL_TESTS();
}
