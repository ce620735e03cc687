// Cost of one settings snapshot on the audio thread: the parameter read alone, the whole main
// snapshot of a block (synced times included), and the block with all four section copies running.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "keld/params/keld_params.h"
#include "keld/plugin/block_settings.h"
#include "keld/plugin/settings_dump.h"
#include "keld/plugin/settings_snapshot.h"

namespace keld {
namespace {

struct Instance {
    std::unique_ptr<KeldParams> params = std::make_unique<KeldParams>(KeldParamsInit{});
    SnapshotSource src = *snapshot_source_of(*params);
    BlockShared shared{};
};

void BM_BuildSettings(benchmark::State& state) {
    Instance inst;
    for (auto _ : state) {
        Settings s = build_settings(inst.src);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BuildSettings);

void BM_BlockSettings(benchmark::State& state) {
    Instance inst;
    inst.shared.time_sync.fill(14);
    const BlockContext ctx{};
    for (auto _ : state) {
        Settings s = block_settings(ctx, inst.src, inst.shared);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BlockSettings);

void BM_BlockWithFourCopies(benchmark::State& state) {
    Instance inst;
    std::array<Instance, COPY_COUNT> copies;
    std::array<SnapshotSource*, COPY_COUNT> sources{};
    for (std::size_t k = 0; k < COPY_COUNT; ++k) sources[k] = &copies[k].src;
    CopyFlags flags{};
    for (auto& row : flags) row.fill(true);
    const BlockContext ctx{};
    std::array<std::optional<Settings>, COPY_COUNT> out;
    for (auto _ : state) {
        const Settings main = block_settings(ctx, inst.src, inst.shared);
        copy_settings(out, flags, sources, inst.shared, ctx.host_tempo, ctx.lead_tempo, main);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BlockWithFourCopies);

// The take render's change key text (not on the audio thread).
void BM_SettingsDump(benchmark::State& state) {
    Instance inst;
    const Settings s = build_settings(inst.src);
    for (auto _ : state) benchmark::DoNotOptimize(settings_dump(s));
}
BENCHMARK(BM_SettingsDump);

}  // namespace
}  // namespace keld
