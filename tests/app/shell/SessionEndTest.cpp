// The application run as a child process, as the entry function runs it, in
// a home of its own, and ended the ways a session ends: SIGTERM (a logout or
// a shutdown) and SIGKILL (a crash, an impatient session manager).
#include "catalog/support/Prefs.h"
#include "platform/UserDefaults.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Generous: the machine may be busy building.
constexpr int LaunchTimeoutMsecs = 60000;

// Launches the child one or more times in the same temporary home. The launches share nothing but
// the files left there, which is how a later one can show what an earlier one managed to save.
class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // No update check reaching for the network from the child.
        platform::UserDefaults defaults(settingsPath());
        Prefs(defaults).setChecksForNewerVersionOnStartup(false);
        // The child is a separate process and sees only what is on disk, so the setting has to be
        // written out before the first start.
        ASSERT_TRUE(defaults.synchronize());
    }
    void TearDown() override
    {
        // A failed assertion can leave a test early with the child still running; it is ended here
        // before its home is removed.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    }

    // Has to stay under the directory that start() passes as XDG_CONFIG_HOME, or the child would
    // not get the settings prepared in SetUp().
    QString settingsPath() const
    {
        return home.filePath(QStringLiteral(".config/Reelquill/Reelquill.plist"));
    }

    // The previous launch must have finished, since a QProcess cannot be started while it runs. A
    // fatal assertion in here ends only this helper, and the test itself goes on to its next
    // check.
    void start(const QString& action)
    {
        output.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = home.path();
        environment.insert(QStringLiteral("HOME"), root);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/.local/state"));
        QDir().mkpath(root + QStringLiteral("/.run"));
        // The XDG runtime directory has to be accessible to its owner alone.
        QFile::setPermissions(root + QStringLiteral("/.run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/.run"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The action travels in the environment; the argument list stays empty.
        environment.insert(QStringLiteral("RQ_CHILD_ACTION"), action);
        environment.remove(QStringLiteral("REELQUILL_VIRTUAL_CAMERA"));
        child.setProcessEnvironment(environment);
        // Keeps messages on standard error out of the lines that the tests compare.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(RQ_SESSION_CHILD), {});
        ASSERT_TRUE(child.waitForStarted(LaunchTimeoutMsecs));
    }

    // Reads the child's lines until one starts with `prefix`.
    bool waitForLine(const QString& prefix)
    {
        // One limit for the whole wait; it does not start again with each line.
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // Buffered lines are read before the state is looked at, so a child that printed the
            // line and then exited still counts as a success.
            while (child.canReadLine()) {
                const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
                output << line;
                if (line.startsWith(prefix))
                    return true;
            }
            if (child.state() == QProcess::NotRunning || timer.elapsed() > LaunchTimeoutMsecs)
                return false;
            // A short wait, so that the loop soon looks again at the child's state and the time
            // limit. Its result does not matter.
            child.waitForReadyRead(200);
        }
    }

    // Ends the child with the signal and collects the rest of its output.
    void endWith(int signal)
    {
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(LaunchTimeoutMsecs));
        // Output stays readable after the process has ended. Lines that waitForLine() already took
        // are in `output`, and the rest is added behind them.
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                output << QString::fromLocal8Bit(line.trimmed());
    }

    // A second launch that prints what it finds and quits.
    QStringList reportOfNextLaunch()
    {
        // start() empties `output`, so whatever is wanted from the launch before has to be checked
        // before this is called.
        start(QStringLiteral("report"));
        // A fatal assertion needs a function without a return value, so this one only records the
        // failure.
        EXPECT_TRUE(child.waitForFinished(LaunchTimeoutMsecs));
        QStringList lines;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromLocal8Bit(line.trimmed());
        return lines;
    }

    static bool anyStartsWith(const QStringList& lines, const QString& prefix)
    {
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                return true;
        return false;
    }

    // Declared before the child and therefore destroyed after it, so the directory outlasts the
    // process using it.
    QTemporaryDir home;
    QProcess child;
    QStringList output;
};

TEST_F(SessionEndTest, PreferencesAndAWindowsSizeChangedASecondBeforeAKillSurvive)
{
    const QString folder = home.filePath(QStringLiteral("My Captures"));
    QDir().mkpath(folder);
    start(QStringLiteral("capture-folder:") + folder);
    ASSERT_TRUE(waitForLine(QStringLiteral("ready"))) << output.join('\n').toStdString();
    // SIGKILL cannot be caught, so nothing can be saved on the way out. Whatever is to survive
    // must reach the disk within this second.
    QThread::msleep(1000);
    endWith(SIGKILL);

    // The second launch changes something else, so the report also shows that it kept the folder
    // stored by the first.
    start(QStringLiteral("preferences:811x633"));
    ASSERT_TRUE(waitForLine(QStringLiteral("ready"))) << output.join('\n').toStdString();
    QThread::msleep(1000);
    endWith(SIGKILL);

    const QStringList report = reportOfNextLaunch();
    EXPECT_TRUE(report.contains(QStringLiteral("capture-folder=") + folder))
        << report.join('\n').toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("preferences=811x633"))) << report.join('\n').toStdString();
    EXPECT_FALSE(anyStartsWith(report, QStringLiteral("alert:"))) << report.join('\n').toStdString();
}

TEST_F(SessionEndTest, AFirstLaunchEndedByTerminationShowsNoOlderCatalogWarningNextTime)
{
    start(QStringLiteral("ready"));
    ASSERT_TRUE(waitForLine(QStringLiteral("ready"))) << output.join('\n').toStdString();
    endWith(SIGTERM);
    // A process that dies from the signal itself is reported as a crash. A normal exit with code 0
    // means that the child handled SIGTERM and left through its own shutdown.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("exited workers=0"))) << output.join('\n').toStdString();

    const QStringList report = reportOfNextLaunch();
    EXPECT_FALSE(anyStartsWith(report, QStringLiteral("alert:"))) << report.join('\n').toStdString();
    // An empty report would hold no alert either; this line proves that the second launch really
    // reported.
    EXPECT_TRUE(anyStartsWith(report, QStringLiteral("capture-folder="))) << report.join('\n').toStdString();
}

TEST_F(SessionEndTest, TerminationDuringAnImportSavesTheTapeAndStopsTheWorker)
{
    const QString footage = home.filePath(QStringLiteral("Footage"));
    QDir().mkpath(footage);
    constexpr int files = 40;
    // Each file gets a recording time and timecode of its own. The day 1 + n % 28 stays between 1
    // and 28, so n = 27 gives the 28th, n = 28 the 1st and n = 40 the 13th.
    for (int n = 1; n <= files; ++n) {
        rqtest::DVFixture dv;
        dv.recordings = {rqtest::DVRecording{4, QDateTime(QDate(2006, 5, 1 + n % 28), QTime(10, n, 0)),
                                             rqtest::DVTimecodeValue{0, n, 0, 0}}};
        dv.writeRaw(QDir(footage).filePath(QStringLiteral("Clip %1.dv").arg(n, 2, 10, QLatin1Char('0'))));
    }
    start(QStringLiteral("import:") + footage);
    ASSERT_TRUE(waitForLine(QStringLiteral("ready"))) << output.join('\n').toStdString();
    // Sent without a pause after "ready", because the import has to be still under way for the
    // last check to hold.
    endWith(SIGTERM);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("exited workers=0"))) << output.join('\n').toStdString();

    // Whatever the run had imported when it was stopped is in the saved tape.
    const QStringList report = reportOfNextLaunch();
    QString tapeLine;
    for (const QString& line : report)
        if (line.startsWith(QStringLiteral("tape=Imports ")))
            tapeLine = line;
    ASSERT_FALSE(tapeLine.isEmpty()) << report.join('\n').toStdString();
    // Takes all the text behind "clips=". toInt() gives 0 if that is not purely a number, which
    // then fails the lower bound.
    const int clips = tapeLine.section(QStringLiteral("clips="), 1).toInt();
    // With 40 files the count must lie between 1 and 39: something was saved, and the import did
    // not run to its end.
    EXPECT_GE(clips, 1);
    EXPECT_LT(clips, files) << "the run was not stopped";
}

} // namespace
