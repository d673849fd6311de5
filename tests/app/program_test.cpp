// The program itself: `varitask` with no arguments starts the window and stays up.
#include "../tasks/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

TEST(Program, WithoutArgumentsTheWindowStaysUpUntilClosed) {
    varitask::testing::TempDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Gives the program a working folder inside the temporary one, so the run leaves nothing in
    // the user's own.
    env.insert("VARITASK_WORKDIR", QString::fromStdString((dir.path() / "work").string()));
    program.setProcessEnvironment(env);
    program.start(VARITASK_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The expected result is a timeout: after 1.5 seconds the program must still be running. If it
    // has ended, its error output is printed.
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
}

TEST(Program, WithoutADisplayItNamesTheCommandLine) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variables are removed from the child's copy of the environment; the test process keeps
    // its own.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    program.setProcessEnvironment(env);
    program.start(VARITASK_PROGRAM, {});
    ASSERT_TRUE(program.waitForFinished(10000));
    std::string err = program.readAllStandardError().toStdString();
    // Qt aborts a program that finds no usable platform plugin. A normal exit with code 1 shows
    // that the program noticed the missing display before Qt did.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit); // a message, not an abort
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_NE(err.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << err;
    EXPECT_NE(err.find("varitask --help"), std::string::npos) << err;
}

} // namespace
