// Runs the real game executable offscreen, as a player's machine would, and
// checks what it writes and how it exits.
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An exitCode of -1 marks a run that hung or crashed, so it cannot pass for the 0 or 1 that a test
// expects.
struct GameRun {
    int exitCode = -1;
    QString errors;
};

// Runs the game to its end once per tavu() call and hands back its exit code and error output.
// Runs within one test share the profiles folder, so a later run finds what an earlier one saved;
// the next test gets a new folder.
class AppTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The list is taken by value, so the shared options are added to a copy, after the test's own:
    // {"--no-such-flag"} becomes --no-such-flag --offscreen --profile-root and the folder.
    GameRun tavu(QStringList args) {
        args << QStringLiteral("--offscreen") << QStringLiteral("--profile-root")
             << path(QStringLiteral("profiles"));
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QString::fromUtf8(TAVU_EXECUTABLE), args);
        const bool finished = p.waitForFinished(120000);
        // ASSERT_TRUE needs a function that returns void, so this records the failure and carries
        // on; after a timeout the result is -1, and destroying p kills the process.
        EXPECT_TRUE(finished) << "the game did not quit";
        GameRun r;
        // exitCode() means something only after a normal exit, so a crash is turned into -1 as
        // well.
        r.exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.errors = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString script(const QString& name, const QString& text) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(text.toUtf8());
        return f.fileName();
    }
};

// A picture is "not blank" when it has many distinct colours.
int distinctColours(const QImage& image) {
    QSet<QRgb> seen;
    // Looking at every seventh pixel both ways keeps this quick: a 720 by 1280 picture gives 103 *
    // 183 = 18849 samples. A null image gives 0.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST_F(AppTest, ScreenshotOfTheStartUpScreenIsAPortraitPicture) {
    const GameRun r = tavu({"--screenshot", path("start.png"), "--after", "1", "--time-scale", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QImage shot(path("start.png"));
    // This has to stop the test before the division below, since a null image has a width of 0.
    ASSERT_FALSE(shot.isNull());
    // 16/9 is about 1.778, so ratios from about 1.758 to 1.798 pass: 1280/720 does, while the same
    // picture on its side, at 0.5625, does not.
    EXPECT_NEAR(double(shot.height()) / shot.width(), 16.0 / 9.0, 0.02);
    EXPECT_GT(distinctColours(shot), 200) << "the screenshot looks blank";
    EXPECT_TRUE(QFile::exists(path("profiles/default/tavu.log"))) << "log lines go to the profile folder";
}

TEST_F(AppTest, ScriptTapsAndChecksTheScreens) {
    // The picture is taken while German is still chosen, and its full path is spliced into the
    // script so that it lands in the test's folder. Switching back to English checks that the
    // change works in both directions.
    const QString s = script("pass.tavu",
                             "# the start-up screen gives way to the dashboard\n"
                             "wait 4\n"
                             "expect DashboardScene visible true\n"
                             "tap SettingsTab\n"
                             "tap languageButton\n"
                             "tap Language_German\n"
                             "expect languageStateText text Deutsch\n"
                             "shot " +
                                 path("german.png") +
                                 "\n"
                                 "tap Language_English\n"
                                 "expect languageStateText text English\n"
                                 "quit\n");
    const GameRun r = tavu({"--script", s, "--time-scale", "8"});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_FALSE(QImage(path("german.png")).isNull());
}

TEST_F(AppTest, ScriptFailuresNameTheLine) {
    // None of these scripts ends in quit: the failing command itself has to end the game with exit
    // code 1. The first one fails on its third line, hence the 3 in its message.
    struct Case {
        const char* body;
        const char* message;
        int exitCode;
    } cases[] = {
        {"wait 4\ntap SettingsTab\nexpect languageStateText text Klingon\n",
         "pass.tavu:3: expect languageStateText text Klingon", 1},
        {"tap NoSuchButton\n", "no visible item named \"NoSuchButton\"", 1},
        {"wait soon\n", "line 1: wait soon: wait needs a number of seconds", 1},
        {"jump Logo\n", "unknown command \"jump\"", 1},
        {"network maybe\n", "line 1: network maybe: network is on or off", 1},
        {"alert UI_No_Such_Alert\n", "no alert template named \"UI_No_Such_Alert\"", 1},
    };
    for (const auto& c : cases) {
        // The first case's message contains the file name, so renaming pass.tavu here means
        // changing that text too.
        const QString s = script("pass.tavu", QString::fromLatin1(c.body));
        const GameRun r = tavu({"--script", s, "--time-scale", "8"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.body;
        EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.message))) << r.errors.toStdString();
    }
}

TEST_F(AppTest, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--time-scale", "fast"}, "--time-scale needs a number"},
        {{"--after", "-3", "--screenshot", "x.png"}, "--after needs a number of seconds"},
        {{"--profile", "../escape"}, "profile"},
        {{"--no-such-flag"}, "Unknown option"},
    };
    for (const auto& c : cases) {
        const GameRun r = tavu(c.args);
        // A hang also yields -1, which passes this check; the finish check inside tavu() and the
        // message below tell a refusal from a hang.
        EXPECT_NE(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.message))) << r.errors.toStdString();
    }
}

}  // namespace
