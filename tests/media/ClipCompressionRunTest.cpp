#include "catalog/model/RQVideoClip.h"
#include "media/RQClipCompressionRun.h"
#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Fails every clip as it starts, the way a failing preview would.
struct FailingListener : RQClipCompressionRun::Listener {
    bool assertion = false;
    QStringList started, errors;

    void willCompressClip(const QString& clipName, const QString&, int, int) override
    {
        started << clipName;
        if (assertion)
            throw platform::AssertionFailure("broken contract", __FILE__, __LINE__);
        throw std::runtime_error("disk gone");
    }
    bool updatePercentDone(int) override { return true; }
    void addError(const QString& text) override { errors << text; }
};

RQVideoClipList twoClips()
{
    RQVideoClipList clips;
    for (const char* name : {"Beach", "Party"}) {
        clips.push_back(RQVideoClip::create());
        clips.back()->setName(QString::fromLatin1(name));
    }
    return clips;
}

TEST(ClipCompressionRun, AFailedClipIsReportedAndTheRunGoesOn)
{
    FailingListener listener;
    RQClipCompressionRun run(twoClips(), nullptr, &listener);
    run.run();
    EXPECT_EQ(listener.started, (QStringList{"Beach", "Party"}));
    ASSERT_EQ(listener.errors.size(), 2);
    EXPECT_EQ(listener.errors[0],
              QStringLiteral("The clip named 'Beach' could not be compressed: disk gone"));
    EXPECT_TRUE(run.compressedClips().empty());
}

TEST(ClipCompressionRun, AnAssertionFailureIsNeverTakenForAFailedClip)
{
    FailingListener listener;
    listener.assertion = true;
    RQClipCompressionRun run(twoClips(), nullptr, &listener);
    EXPECT_THROW(run.run(), platform::AssertionFailure);
    EXPECT_EQ(listener.started, QStringList{"Beach"});
    EXPECT_TRUE(listener.errors.empty());
}

} // namespace
