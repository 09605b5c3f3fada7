#pragma once

// What every fuzz target shares: a Qt core application with a home, settings
// and data folders of its own (as the tests have), quiet logging, and scratch
// files for readers that take a path.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

#include <cstddef>
#include <cstdint>

namespace rqfuzz {

inline void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/reelquill-fuzz-XXXXXX"));
        const QByteArray root = home.path().toLocal8Bit();
        setenv("HOME", root.constData(), 1);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            setenv(variable, root.constData(), 1);
        QStandardPaths::setTestModeEnabled(true);
        qputenv("QT_LOGGING_RULES", "*=false");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input written to a file of the given name in a scratch folder.
inline QString asFile(const std::uint8_t* data, std::size_t size, const QString& name)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// A folder of the process's own, for readers of whole folders: in memory
// where the machine offers it, since every input writes a folder of files.
inline QString scratchFolder()
{
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/reelquill-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/reelquill-fuzz-XXXXXX"));
    return folder.path();
}

} // namespace rqfuzz
