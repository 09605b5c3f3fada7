// Filtering 100,000 clips by a search text, and recomputing a smart group of
// three conditions over the same clips.
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/search/RQDateCondition.h"
#include "catalog/search/RQIntegerCondition.h"
#include "catalog/search/RQSearchCriteria.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "platform/NotificationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kTapes = 100;
constexpr int kClipsPerTape = 1000;
using Op = RQConditionOperator;

struct Catalog {
    std::shared_ptr<RQMasterCatalog> catalog;
    RQVideoClipList clips;
};

Catalog& catalogOfClips()
{
    static Catalog c = [] {
        Catalog made;
        Prefs::sharedPrefs().setCatalogLocation(QDir::home().filePath(QStringLiteral("Bench Catalog")));
        made.catalog = RQMasterCatalog::create();
        made.catalog->createAndSetupCatalog();
        made.catalog->readFromFilesystem();
        const auto handler = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(made.catalog);
        const auto keywords = handler->flattenedKeywords();
        const QDateTime start(QDate(2004, 1, 1), QTime(9, 0));
        for (int t = 0; t < kTapes; ++t) {
            auto tape = RQVideoTape::create();
            made.catalog->setupNewVideoSource(tape, QStringLiteral("Tape %1").arg(t + 1));
            tape->disableSaveOnDidChange();
            for (int i = 0; i < kClipsPerTape; ++i) {
                const int n = t * kClipsPerTape + i;
                auto clip = RQVideoClip::create();
                clip->setName(n % 10 == 0 ? QStringLiteral("Beach walk %1").arg(n)
                                          : QStringLiteral("Clip %1").arg(n));
                clip->setClipDescription(
                    QStringLiteral("Description of clip %1 on a long summer day").arg(n));
                clip->setDateRecorded(start.addSecs(qint64(n) * 600));
                clip->setDurationInSeconds(float(n % 300));
                clip->addToKeywords(keywords[size_t(n) % keywords.size()]->globallyUniqueId());
                tape->addToClips(clip);
            }
            made.catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
            // Deliver the notices of each tape as an event-loop pass would.
            platform::NotificationQueue::defaultQueue().flush();
        }
        for (const auto& tape : made.catalog->videoSources()) {
            const auto clips = tape->allClips();
            made.clips.insert(made.clips.end(), clips.begin(), clips.end());
        }
        return made;
    }();
    return c;
}

void BM_FilterClipsBySearchText(benchmark::State& state)
{
    const auto& clips = catalogOfClips().clips;
    RQSearchCriteria criteria;
    criteria.setSearchString(QStringLiteral("beach walk"));
    size_t found = 0;
    // The clips' keyword lists and date texts are cached on first use; the
    // first pass over them is measured separately.
    {
        QElapsedTimer timer;
        timer.start();
        criteria.filterVideoClips(clips);
        state.counters["first_pass_ms"] = double(timer.nsecsElapsed()) / 1e6;
    }
    for (auto _ : state) {
        found = criteria.filterVideoClips(clips).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["clips"] = double(clips.size());
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FilterClipsBySearchText)->Unit(benchmark::kMillisecond);

void BM_RecomputeSmartGroupOfThreeConditions(benchmark::State& state)
{
    auto& c = catalogOfClips();
    auto group = RQSmartClipGroup::create();
    auto all = std::make_shared<RQAndCondition>();
    auto name = std::make_shared<RQStringCondition>();
    name->setConditionInfo({{"key", "name"}});
    name->setMatchValue(QStringLiteral("beach"));
    auto date = std::make_shared<RQDateCondition>();
    date->setConditionInfo({{"key", "dateRecorded"}});
    date->setConditionOperator(Op::isGreaterThanConditionOperator());
    date->setDate({QDateTime(QDate(2004, 6, 1), QTime(0, 0)), {}});
    auto duration = std::make_shared<RQIntegerCondition>();
    duration->setConditionInfo({{"key", "durationInSeconds"}});
    duration->setConditionOperator(Op::isLessThanConditionOperator());
    duration->setNumberValue(200);
    all->setConditions({name, date, duration});
    group->setTopLevelCondition(all);
    c.catalog->addNewSmartGroup(group);
    for (auto _ : state) {
        group->updateMatchingClips();
        benchmark::DoNotOptimize(group->allClips().size());
    }
    state.counters["clips"] = double(c.clips.size());
    state.counters["members"] = double(group->allClips().size());
}
BENCHMARK(BM_RecomputeSmartGroupOfThreeConditions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A home of its own: the catalog, its preferences and keyword files never
    // touch the user's.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QCoreApplication app(argc, argv);
    RQLogger::setLoggingEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
