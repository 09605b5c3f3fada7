/*
 * Builds clips and tapes in memory and stands in for their owner and for the main window, so the
 * clip-area controllers can be tested without a catalog. KeywordOwner acts as both the clips'
 * video source and their keyword store. FakeHolder supplies the selected containers and the size
 * slider, and records each selection a controller reports back.
 */
#pragma once

// Clips, tapes and a window stand-in for the clip-area tests.
#include "app/cliparea/RQClipContainerHolder.h"
#include "app/cliparea/RQClipViewController.h"
#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/keywords/RQClipKeywordSource.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"

#include <QImage>
#include <QSlider>

#include <map>

namespace rqtest {

// The thumbnail is a plain 120 by 90 picture, so a test can recognise a clip's cell by its colour.
inline std::shared_ptr<RQVideoClip> makeCellClip(const QString& name,
                                                 QColor thumbnail = QColor(128, 128, 128))
{
    auto clip = RQVideoClip::create();
    clip->setName(name);
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(thumbnail);
    clip->setClipImage(image);
    return clip;
}

inline RQVideoClipList makeCellClips(int count)
{
    RQVideoClipList clips;
    // Names count from zero: "Clip 0" is the first.
    for (int i = 0; i < count; ++i)
        clips.push_back(makeCellClip(QStringLiteral("Clip %1").arg(i)));
    return clips;
}

// An empty tape in memory only (saving off, no folder, no catalog): a
// container to tell matrices apart.
inline std::shared_ptr<RQVideoTape> makeTape(const QString& name)
{
    auto tape = RQVideoTape::create();
    // Has to come before setName(), since a change to the tape would otherwise trigger a save.
    tape->disableSaveOnDidChange();
    tape->setName(name);
    return tape;
}

// An owner whose keyword store holds the keywords it was given.
class KeywordOwner : public RQClipOwner, public RQClipKeywordSource {
public:
    // The id doubles as the name, which is why keywordForName() can simply look up by id.
    struct Keyword : RQClipKeyword {
        QString id;
        QString uniqueId() override { return id; }
        QString name() const override { return id; }
        std::shared_ptr<RQClipKeyword> parentKeyword() const override { return nullptr; }
        void setUndoManager(const std::shared_ptr<platform::UndoManager>&) override {}
    };

    // Gives the clip count keywords of its own.
    void giveKeywords(const std::shared_ptr<RQVideoClip>& clip, int count,
                      const std::shared_ptr<KeywordOwner>& self)
    {
        // The clip finds its keywords through its owner, so self must be the shared pointer to
        // this same object.
        clip->setVideoSource(self);
        for (int i = 0; i < count; ++i) {
            auto keyword = std::make_shared<Keyword>();
            // The clip's address is part of the id, so two living clips get different keywords. A
            // second call for the same clip repeats the ids from k...-0 and replaces the stored
            // entries.
            keyword->id = QStringLiteral("k%1-%2").arg(quintptr(clip.get())).arg(i);
            m_keywords[keyword->id] = keyword;
            clip->addToKeywords(keyword->id);
        }
    }

    bool isEditable() const override { return true; }
    bool clipDateRecordedIsEditable() const override { return true; }
    float secondsFromBeginningOfTape(const RQVideoClip&) override { return 0; }
    std::shared_ptr<RQClipKeywordSource> keywordSource() override
    {
        // Shares ownership with the owner itself while pointing at its keyword source side, so
        // whoever holds the source keeps the owner alive.
        return std::shared_ptr<RQClipKeywordSource>(shared_from_this(), this);
    }
    std::shared_ptr<RQClipKeyword> keywordForUniqueId(const QString& id) override
    {
        const auto it = m_keywords.find(id);
        return it == m_keywords.end() ? nullptr : it->second;
    }
    std::shared_ptr<RQClipKeyword> keywordForName(const QString& name) override
    {
        return keywordForUniqueId(name);
    }
    std::vector<std::shared_ptr<RQClipKeyword>> allKeywordsFlattened() override { return {}; }

    std::shared_ptr<KeywordOwner> shared_from_this() { return m_self.lock(); }
    // The way to make an owner: it sets m_self, without which shared_from_this() returns null.
    static std::shared_ptr<KeywordOwner> create()
    {
        auto owner = std::make_shared<KeywordOwner>();
        owner->m_self = owner;
        return owner;
    }

private:
    // Weak, because a strong pointer to itself would keep the owner from ever being freed.
    std::weak_ptr<KeywordOwner> m_self;
    std::map<QString, std::shared_ptr<RQClipKeyword>> m_keywords;
};

// The main window as the clip-area controllers see it.
class FakeHolder : public RQClipContainerHolder {
public:
    RQVideoClipContainerList containers;
    // One entry per report, empty selections included, so a test can check how often a controller
    // reported as well as what.
    std::vector<RQVideoClipList> reports;
    QSlider slider{Qt::Horizontal};

    RQVideoClipContainerList selectedVideoClipContainers() const override { return containers; }
    void setSelectedVideoClips(const RQVideoClipList& clips, RQClipViewController*) override
    {
        reports.push_back(clips);
    }
    // The holder owns the slider by value, so the pointer is good only while the holder lives. The
    // cast is needed because the method is const.
    QSlider* imageSizeSlider() const override { return const_cast<QSlider*>(&slider); }

    // Replaces the whole selection; called without tapes it clears it. The controllers are not
    // told, so a test has to prompt them itself.
    template <typename... Tapes> void select(const Tapes&... tapes) { containers = {tapes...}; }
};

} // namespace rqtest
