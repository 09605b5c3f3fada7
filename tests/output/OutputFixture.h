/*
 * Lets output tests run without a main window or a catalog on disk. A test builds tapes with
 * memoryTape, fills them with addClip and puts them in the fake selection, which hands them to the
 * code under test. The tapes share a single in-memory catalog that numbers clips. The remaining
 * helpers read written files back or run outside programs on them.
 */
#pragma once

// Shared pieces of the output tests: a main-window selection stand-in, tapes
// and clips in memory, and the outside readers the written files are checked with.
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "output/export/RQExportSelection.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace rqtest {

// The getters return the public fields as the test set them. Nothing keeps the fields consistent
// with each other, so a test that sets a top-level flag must also fill the lists that go with it.
// The window is a plain pointer and is not owned.
class FakeExportSelection : public RQExportSelection {
public:
    QWidget* window = nullptr;
    RQVideoClipList clips;
    RQVideoClipContainerList containers;
    bool topLevelTapes = false;
    bool topLevelGroups = false;
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    std::vector<std::shared_ptr<RQVideoTape>> selectedTapes;

    QWidget* mainWindow() const override { return window; }
    RQVideoClipList selectedVideoClips() const override { return clips; }
    RQVideoClipContainerList selectedVideoClipContainers() const override { return containers; }
    bool isTopLevelTapesSelected() const override { return topLevelTapes; }
    bool isTopLevelGroupsSelected() const override { return topLevelGroups; }
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const override { return tapes; }
    std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const override { return selectedTapes; }
};

// The catalog of the tapes in memory: clip numbers and nothing else.
class MemoryCatalog : public RQTapeCatalog {
public:
    // One catalog serves the whole test program, so numbers do not repeat between tapes, but the
    // number a clip gets depends on what ran before. Tests should not expect a particular one.
    static std::shared_ptr<MemoryCatalog> shared()
    {
        static const auto catalog = std::make_shared<MemoryCatalog>();
        return catalog;
    }
    QString nextVideoClipUniqueId() override
    {
        // The counter goes up before it is used, so the first id is 00000001, padded with zeros to
        // eight digits.
        return QStringLiteral("%1").arg(++m_counter, 8, 10, QLatin1Char('0'));
    }
    QString catalogLocation() const override { return {}; }
    std::vector<std::shared_ptr<RQVideoSource>> allTapes() const override { return {}; }
    void addToFilesToRemoveWhenQuitting(const QString&) override {}
    void removeFromFilesToRemoveWhenQuitting(const QString&) override {}
    void removeVideoSource(const std::shared_ptr<RQVideoSource>&) override {}
    std::shared_ptr<RQClipKeywordSource> keywordSource() override { return nullptr; }

private:
    int m_counter = 0;
};

// A tape in memory only (saving off, no folder).
inline std::shared_ptr<RQVideoTape> memoryTape(const QString& name)
{
    auto tape = RQVideoTape::create();
    tape->setMasterCatalog(MemoryCatalog::shared());
    // Comes before the name is set, since that change could otherwise trigger a save for a tape
    // that has no folder.
    tape->disableSaveOnDidChange();
    tape->setName(name);
    return tape;
}

inline RQVideoClipPtr addClip(const std::shared_ptr<RQVideoTape>& tape, const QString& name,
                              const QString& description = {})
{
    auto clip = RQVideoClip::create();
    clip->setName(name);
    if (!description.isEmpty())
        clip->setClipDescription(description);
    tape->addToClips(clip);
    return clip;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program; its standard output, and the exit code through `code`.
inline QByteArray runTool(const QString& program, const QStringList& arguments, int* code = nullptr,
                          QByteArray* errors = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    // A program that crashed has no meaningful exit code, so -1 is reported for it.
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

// xmllint --noout: true when the file is well-formed XML.
inline bool xmllintAccepts(const QString& path, QByteArray* errors = nullptr)
{
    int code = -1;
    runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &code, errors);
    return code == 0;
}

} // namespace rqtest
