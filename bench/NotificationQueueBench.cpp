// Queuing one change notice from each of 50,000 distinct objects in one pass,
// as a catalog-wide edit does, and delivering them.
#include "platform/NotificationQueue.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_QueueChangesOfManyObjects(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<platform::ObjectPtr> objects;
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        objects.push_back(std::make_shared<platform::Object>());
    platform::NotificationQueue queue;
    for (auto _ : state) {
        for (const auto& object : objects)
            queue.enqueueCoalescingOnName({QStringLiteral("RQClipChanged"), object, {}, {}, {}});
        queue.enqueueCoalescingOnName({QStringLiteral("RQClipChanged"), objects.front(), {}, {}, {}});
        queue.flush();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_QueueChangesOfManyObjects)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
