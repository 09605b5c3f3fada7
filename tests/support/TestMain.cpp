// Entry point of every test executable: each process gets its own temporary
// home, settings and data folders, so tests never see the user's files or
// each other's, and an application object for the event loop.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef RQ_TEST_GUI
#include <QApplication>
#endif

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/reelquill-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    const char* xdg[][2] = {{"XDG_CONFIG_HOME", "/.config"},
                            {"XDG_DATA_HOME", "/.local/share"},
                            {"XDG_CACHE_HOME", "/.cache"},
                            {"XDG_STATE_HOME", "/.local/state"},
                            {"XDG_RUNTIME_DIR", "/.run"}};
    for (const auto& entry : xdg) {
        const QByteArray dir = root + entry[1];
        QDir().mkpath(QString::fromLocal8Bit(dir));
        setenv(entry[0], dir.constData(), 1);
    }
    QFile::setPermissions(QString::fromLocal8Bit(root + "/.run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    // The test-mode data folder, where the trash goes, exists as a real one does.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));

#ifdef RQ_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Reelquill"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
