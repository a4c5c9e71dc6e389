// Window bounds under a real window manager, one run of the program per
// process: tests/e2e/bounds.sh starts Xvfb with openbox and runs this test
// several times over one data home. Offscreen, where no window has a frame,
// it is skipped.
//
// What used to break: a window closed before the manager had reported its
// frame stored its client size as its outer size, and came back smaller at
// every later opening (the controller editor 25 pixels shorter a run).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>
#include <optional>

#include "registry/TFormEditor.h"
#include "storage/AppSettings.h"
#include "storage/FormState.h"

namespace {

std::optional<TFormBounds> Stored(const char* section) {
    TFormBounds b;
    if (!IniFile->ReadFormBounds(section, b)) return std::nullopt;
    return b;
}

std::string Text(const std::optional<TFormBounds>& b) {
    if (!b) return "none";
    return std::to_string(b->Left) + "," + std::to_string(b->Top) + " " + std::to_string(b->Width) + "x" +
           std::to_string(b->Height);
}

// Shown until the window manager has framed it (at most 10 s).
bool ShowFramed(QWidget& w) {
    w.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (w.frameGeometry().size() != w.geometry().size()) return true;
        QThread::msleep(10);
    }
    return false;
}

TEST(RealWindowBounds, NoDriftOverRuns) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server with a window manager (tests/e2e/bounds.sh)";
    DataFolder = MakeDataFolder("ZorEN_MQTT");
    OpenIniFile("ZorEN_MQTT.ini");
    const auto editorBefore = Stored("FormEditor");
    const auto probeBefore = Stored("BoundsProbe");
    std::printf("bounds before: editor %s, probe %s\n", Text(editorBefore).c_str(),
                Text(probeBefore).c_str());

    // A window the manager has framed, as the main window always is when the editor opens.
    QDialog probe;
    probe.setObjectName(QStringLiteral("BoundsProbe"));
    probe.resize(300, 200);
    RestoreFormState(&probe);
    ASSERT_TRUE(ShowFramed(probe)) << "the window manager framed no window";
    SaveFormState(&probe);
    probe.hide();

    {
        // Closed at once, before the manager can report its frame.
        TFormEditor editor(nullptr);
        editor.show();
        editor.done(QDialog::Rejected);
    }
    const auto editorQuick = Stored("FormEditor");
    {
        // And once shown long enough to be framed.
        TFormEditor editor(nullptr);
        ASSERT_TRUE(ShowFramed(editor));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        editor.done(QDialog::Rejected);
    }
    const auto editorFramed = Stored("FormEditor");
    std::printf("bounds after: editor %s (closed at once %s), probe %s\n", Text(editorFramed).c_str(),
                Text(editorQuick).c_str(), Text(Stored("BoundsProbe")).c_str());

    ASSERT_TRUE(editorFramed && editorQuick);
    EXPECT_EQ(editorQuick->Width, editorFramed->Width);
    EXPECT_EQ(editorQuick->Height, editorFramed->Height);
    if (editorBefore) {
        EXPECT_EQ(editorFramed->Left, editorBefore->Left);
        EXPECT_EQ(editorFramed->Top, editorBefore->Top);
        EXPECT_EQ(editorFramed->Width, editorBefore->Width);
        EXPECT_EQ(editorFramed->Height, editorBefore->Height);
    }
    if (probeBefore) {
        EXPECT_EQ(Stored("BoundsProbe")->Width, probeBefore->Width);
        EXPECT_EQ(Stored("BoundsProbe")->Height, probeBefore->Height);
    }
    CloseIniFile();
    DataFolder.clear();
}

}  // namespace
