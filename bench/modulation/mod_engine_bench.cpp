// Cost of modulation per 64-sample chunk with the full table of 64 routes: source evaluation
// (followers, retriggered LFOs, sequencers) plus the curve mapping and the offsets handed to the
// parameters. Reports chunks per second; real time at 48 kHz needs 750.

#include <benchmark/benchmark.h>

#include <charconv>

#include <memory>
#include <string>
#include <vector>

#include "framework/param.h"
#include "framework/param_list.h"
#include "keld/modulation/mod_engine.h"
#include "keld/modulation/mod_routes.h"
#include "keld/modulation/shape_library.h"

namespace {

using namespace keld;

// Fills a config with one route per parameter, turns it into a route table once, then times the
// work repeated for each chunk. In the loop the sources are evaluated into `state.values`, which
// the offset step then reads, so the two calls must keep this order. `state` lives across
// iterations and the song position moves on after each chunk.
constexpr std::size_t CHUNK = 64;

void BM_ModulationChunk64Routes(benchmark::State& bench) {
    std::vector<std::unique_ptr<fw::FloatParam>> owned;
    fw::ParamList params;
    ModConfig cfg;
    mod_config_fill_defaults(cfg);
    const auto curves = curve_presets();
    for (std::size_t i = 0; i < MAX_MOD_ROUTES; ++i) {
        const std::string id = "p" + std::to_string(i);
        owned.push_back(std::make_unique<fw::FloatParam>(fw::FloatSpec{.name = id, .default_value = 0.5f}));
        // The list holds raw pointers into `owned`, which must outlive it; growing `owned` moves
        // the unique_ptrs, not the parameters.
        params.push_back({id, owned.back().get(), ""});
        // Sources and curve shapes are dealt out in rotation, so the routes don't all share one
        // source or one curve.
        cfg.routes.push_back({.target = id,
                              .src = static_cast<std::uint8_t>(i % MOD_SOURCE_COUNT),
                              .depth = 0.3f,
                              .curve = curves[i % curves.size()].points});
    }
    for (auto& lfo : cfg.lfo) lfo.retrig = true;
    fw::Persisted<ModConfig> config("mod-cfg", cfg, nullptr, nullptr);
    // Ids are "p<index>".
    auto index_of = [](std::string_view id) noexcept -> std::optional<std::size_t> {
        std::size_t index = 0;
        // "p12" gives 12, which is also the parameter's place in `params`; "p" or "p1x" gives
        // nullopt, because the digits must run to the end.
        const auto digits = id.substr(1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
        return index;
    };
    ModRouteTable table;
    rebuild_mod_routes(config, params, index_of, table);

    std::vector<float> left(CHUNK), right(CHUNK), side(CHUNK);
    for (std::size_t i = 0; i < CHUNK; ++i) {
        left[i] = 0.2f * static_cast<float>(i % 7) / 7.0f;
        right[i] = -left[i];
        // One loud sample in every 16 gives four spikes per chunk (0, 16, 32, 48) over a low
        // floor.
        side[i] = (i % 16 == 0) ? 0.8f : 0.01f;
    }
    ModEngineState state;
    ModInput input{.playing = true,
                   .position = 0.0,
                   .vocal_left = left,
                   .vocal_right = right,
                   .has_sidechain = true,
                   .side_left = side,
                   .side_right = side,
                   .tempo = 120.0f,
                   .sung_note = 62.0f,
                   .voiced = true};
    // 120 BPM is 2 beats per second, so a chunk lasts 128 / 48000, about 0.00267 beats; the 2.0
    // must follow `tempo` above.
    const double chunk_beats = 2.0 * CHUNK / 48000.0;

    for (auto _ : bench) {
        const auto reader = config.try_read();
        eval_mod_sources(state, *reader, input, CHUNK, mod_sources_in_use(table));
        apply_mod_offsets(table, *reader, state.values, params, {});
        input.position += chunk_beats;
        benchmark::DoNotOptimize(state.values.data());
    }
    // One item is one chunk, so items per second compares directly with 48000 / 64 = 750.
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_ModulationChunk64Routes);

}  // namespace
