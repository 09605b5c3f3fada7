#include "catalog/support/RQLogger.h"
#include "media/RQQTComponent.h"
#include "tests/catalog/LogCapture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(QTComponent, ListsMatchingMuxersAndEncodersAndLogsTheCount)
{
    LogCapture log;
    RQQTComponent::Description exporters;
    exporters.type = RQQTComponent::fourCC("spit");
    exporters.subtype = QStringLiteral("mp4");
    const auto found = RQQTComponent::componentInfoForComponentsMatchingDescription(exporters);
    ASSERT_TRUE(found.contains(QStringLiteral("mp4")));
    EXPECT_EQ(found.value(QStringLiteral("mp4")), QStringLiteral("MP4 (MPEG-4 Part 14)"));
    EXPECT_FALSE(found.contains(QStringLiteral("libx264"))) << "encoders are image compressors";

    RQQTComponent::Description compressors;
    compressors.type = RQQTComponent::fourCC("imco");
    compressors.subtype = QStringLiteral("264");
    const auto encoders = RQQTComponent::componentInfoForComponentsMatchingDescription(compressors);
    EXPECT_TRUE(encoders.contains(QStringLiteral("libx264")));
    for (const QString& text : encoders)
        EXPECT_LT(text.size(), 100);

    compressors.flags = compressors.flagsMask = 1;
    EXPECT_TRUE(RQQTComponent::componentInfoForComponentsMatchingDescription(compressors).isEmpty());
    EXPECT_EQ(RQQTComponent::componentWithName(QStringLiteral("mp4"), exporters), nullptr);
    rqtest::endPass();
    const QString text = log.all();
    EXPECT_TRUE(text.contains(QStringLiteral("Number of mp4 export components found: %1").arg(found.size())));
    EXPECT_TRUE(text.contains(QStringLiteral("Number of mp4 export components found: 0")));
}

} // namespace
