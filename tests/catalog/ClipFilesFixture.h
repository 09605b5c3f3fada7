/*
 * Runs the clip-file service on a tape whose folder really exists on disk, inside the fake
 * catalog's temporary directory. SetUp() installs the service and creates the folder, tests add
 * clips with addClip(), and TearDown() clears the process-wide hooks so that nothing carries over
 * into the next test.
 */
#pragma once

// A tape with a folder in a fake catalog, with the real clip-file service
// installed and console lines collected.
#include "tests/catalog/TapeFakes.h"

#include "catalog/files/RQClipFileService.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQClipImageFiles.h"
#include "catalog/model/RQVideoClipServices.h"
#include "catalog/support/Prefs.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace clipfilestest {

// True only when every byte was accepted. The parent folder has to exist already; the default data
// makes a one-byte file.
inline bool writeFile(const QString& path, const QByteArray& data = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

struct ClipFilesTest : ::testing::Test {
    void SetUp() override
    {
        Prefs::sharedPrefs().setUsesClipNamePrefixes(false);
        RQClipFileService::install();
        // The writer captures this fixture, so TearDown() has to remove it before the fixture is
        // destroyed.
        RQClipFiles::setConsoleWriter([this](const QString& line) { console << line; });
        t.tape->setupFolderUsingName(QString());
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on
        // without a folder.
        ASSERT_FALSE(t.tape->videoSourcePath().isEmpty());
    }
    void TearDown() override
    {
        RQClipFiles::setConsoleWriter(nullptr);
        RQClipImageFiles::setFrameGrabber(nullptr);
        RQVideoClipServices::install({});
        RQTapeClipFiles::install(nullptr);
    }
    QString folder() const { return t.tape->videoSourcePath(); }
    QString inFolder(const QString& name) const { return QDir(folder()).filePath(name); }
    RQVideoClipPtr addClip(const QString& name)
    {
        auto clip = tapetest::makeClip(name);
        t.tape->addToClips(clip);
        return clip;
    }

    // Destroyed after TearDown(), so the notices its destructor flushes arrive when the hooks are
    // already cleared.
    tapetest::TapeInCatalog t;
    QStringList console;
};

} // namespace clipfilestest
