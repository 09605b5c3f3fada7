#pragma once

#include "catalog/model/RQVideoTape.h"
#include "output/burning/RQBurnDevice.h"
#include "output/burning/RQDiscLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Tape folders on disk, and a burner whose disc has a chosen free space.
class BurnFixture : public ::testing::Test {
protected:
    // Writes a file of the given size (its bytes a pattern of the path).
    static void writeFile(const QString& path, qint64 size)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray chunk(int(std::min<qint64>(size, 65536)), 0);
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char((i * 31 + path.size()) & 0xff);
        for (qint64 written = 0; written < size; written += chunk.size())
            file.write(chunk.constData(), std::min<qint64>(chunk.size(), size - written));
    }

    // A tape whose folder holds a DV file, one in upper case, a thumbnail and
    // a subfolder with another DV file.
    std::shared_ptr<RQVideoTape> makeTape(const QString& name)
    {
        const QString folder = root.filePath(name);
        writeFile(folder + QStringLiteral("/Clip 01.dv"), 120000 * 3);
        writeFile(folder + QStringLiteral("/Clip 02.DV"), 144000);
        writeFile(folder + QStringLiteral("/clip_00000001.jpg"), 5000);
        writeFile(folder + QStringLiteral("/Extra/Clip 03.dv"), 120000);
        auto tape = RQVideoTape::create();
        tape->setName(name);
        tape->setVideoSourcePath(folder);
        return tape;
    }

    QTemporaryDir root;
};

// A burner that only reports its disc; burning writes nothing.
class FakeBurnDevice : public RQBurnDevice {
public:
    explicit FakeBurnDevice(QString address, QString name = QStringLiteral("Fake Burner"))
        : m_address(std::move(address)), m_name(std::move(name))
    {
    }
    QString address() const override { return m_address; }
    QString displayName() const override { return m_name; }
    RQBurnMediaState readMediaState() override { return state; }
    QString burn(const RQDiscLayout& layout, const Progress& progress, std::atomic<bool>&) override
    {
        burned = layout;
        progress(1.0);
        return burnError;
    }

    RQBurnMediaState state;
    QString burnError;
    RQDiscLayout burned;

private:
    QString m_address;
    QString m_name;
};
