// A child process saves a tape over and over and is killed at random
// moments: the archive always reads back, never older than the last save the
// child reported, and reading the catalog again clears the unfinished saves.
#include "tests/catalog/CatalogFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace rqtest;

namespace {
const char* const ChildFolder = "RQ_CRASH_TEST_CATALOG";
}

// Runs only as the child: saves the tape in a loop, reporting each save.
TEST(CrashConsistency, ChildSavesInALoop)
{
    if (qEnvironmentVariableIsEmpty(ChildFolder))
        GTEST_SKIP() << "run by CrashConsistency.ArchiveSurvivesKillsDuringSaves";
    CatalogFixture f;
    f.folder = qEnvironmentVariable(ChildFolder);
    Prefs::sharedPrefs().setCatalogLocation(f.folder);
    f.open();
    const auto tape = std::dynamic_pointer_cast<RQVideoTape>(f.tapeNamed("Tape"));
    ASSERT_TRUE(tape);
    tape->disableSaveOnDidChange();
    for (int n = 1;; ++n) {
        tape->setSourceDescription(QString::number(n));
        if (tape->save())
            printf("saved %d\n", n), fflush(stdout);
    }
}

TEST(CrashConsistency, ArchiveSurvivesKillsDuringSaves)
{
    CatalogFixture f;
    f.open();
    const auto tape = f.addTape("Tape", 40);
    const QString archive = QDir(tape->videoSourcePath()).filePath("cataloged_tape.data");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildFolder, f.folder);
    int roundsWithSaves = 0;
    for (int round = 0; round < 12; ++round) {
        int lastReported = 0;
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CrashConsistency.ChildSavesInALoop"});
        ASSERT_TRUE(child.waitForStarted());
        // Let it open the catalog and save a few times, then kill it mid-way.
        // Everything it printed counts, the lines read while waiting included.
        QByteArray output;
        while (!(output += child.readAllStandardOutput()).contains("saved") &&
               child.waitForReadyRead(30000)) {
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 40));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        output += child.readAllStandardOutput();
        const QStringList lines = QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            lastReported = std::max(lastReported, line.section(' ', 1).toInt());

        roundsWithSaves += lastReported > 0;
        QString error;
        const auto copy = RQVideoTape::readFromFile(archive, &error);
        ASSERT_TRUE(copy) << "round " << round << ": " << error.toStdString();
        EXPECT_EQ(copy->allClips().size(), 40u);
        EXPECT_GE(copy->sourceDescription().toInt(), lastReported) << "round " << round;
    }
    EXPECT_GT(roundsWithSaves, 6) << "the child hardly ever saved";
    // The next reading of the catalog leaves no unfinished save behind.
    writeBytes(archive + ".Ab12Cd", "cut short");
    f.open();
    const QStringList left = QDir(tape->videoSourcePath()).entryList({"cataloged_tape.data.*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}
