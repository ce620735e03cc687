// ZT KELD behind the CLAP adapter, driven as a host drives it: a project loaded through the state
// extension reaches the block whole, every block plays the snapshots a walk of every parameter
// and field would give, and what the host calls on the audio thread between blocks
// (stop and start processing, reset) and the block in which a new quality mode arrives allocate
// nothing; the plug-in's own changes reach the host in sample order.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "framework/clap_adapter.h"
#include "framework/test_host.h"
#include "keld/modulation/midi_cc.h"
#include "keld/plugin/block_settings.h"
#include "keld/plugin/copy_tables.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/settings_dump.h"
#include "support/alloc_counter.h"

namespace keld {
namespace {

constexpr std::uint32_t BLOCK = 512;

// The chain order each block's engine call saw.
std::vector<ChainOrder>* g_orders = nullptr;

void order_recorder(ChainEngine&, std::span<float>, std::span<float>, std::optional<Sidechain>,
                    const Settings& s, double, std::optional<double>) noexcept {
    if (g_orders) g_orders->push_back(s.order);
}

struct ClapInstance {
    ClapInstance() {
        auto owned = keld_plugin_default();
        plugin = owned.get();
        clap = fw::clap_adapter_create(host.host(), &descriptor->clap, std::move(owned));
        EXPECT_TRUE(clap->init(clap));
        params = static_cast<const clap::clap_plugin_params*>(clap->get_extension(clap, clap::EXT_PARAMS));
        host.input.reserve(8);  // queuing an event must not count as the plug-in's allocation
        state = static_cast<const clap::clap_plugin_state*>(clap->get_extension(clap, clap::EXT_STATE));
    }
    ~ClapInstance() {
        clap->stop_processing(clap);
        clap->deactivate(clap);
        clap->destroy(clap);
    }

    // One block of a quiet sine-like ramp, with the events queued in `host.input`.
    void block() {
        for (std::uint32_t i = 0; i < BLOCK; ++i) {
            for (auto& channel : audio.in_data) channel[i] = 0.1f * static_cast<float>((i % 100)) / 100.0f;
        }
        const clap::clap_process p = audio.process(host, steady);
        steady += BLOCK;
        ASSERT_NE(clap->process(clap, &p), clap::PROCESS_ERROR);
        host.input.clear();
    }

    clap::clap_id param_id(std::string_view name) const {
        for (std::uint32_t i = 0; i < params->count(clap); ++i) {
            clap::clap_param_info info{};
            if (params->get_info(clap, i, &info) && std::string_view(info.name) == name) return info.id;
        }
        return clap::INVALID_ID;
    }
    bool load(std::vector<std::uint8_t> bytes) {
        test::ByteStreams streams{.bytes = std::move(bytes), .read_pos = 0, .chunk = 4096};
        const auto in = streams.istream();
        return state->load(clap, &in);
    }

    inline static const std::unique_ptr<fw::OwnedDescriptor> descriptor =
        fw::make_owned_descriptor(keld_descriptor());
    test::TestHost host;
    test::StereoBlock audio{BLOCK};
    const clap::clap_plugin* clap = nullptr;
    const clap::clap_plugin_params* params = nullptr;
    const clap::clap_plugin_state* state = nullptr;
    KeldPlugin* plugin = nullptr;
    std::int64_t steady = 0;
};

TEST(KeldThroughClap, AProjectLoadedThroughTheStateExtensionReachesTheBlockWhole) {
    // The project: reverb first, and controller 20 mapped to the output level, which jumps to it.
    const ChainOrder reordered{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13};
    std::vector<std::uint8_t> saved;
    {
        ClapInstance source;
        auto& f = source.plugin->params().fields;
        *f.chain_order.write() = {reordered.begin(), reordered.end()};
        *f.midi_map.write() = {{20, "out"}};
        *f.midi_takeover.write() = TAKEOVER_NONE;
        saved = source.plugin->save_state();
    }
    for (const bool active_first : {false, true}) {
        SCOPED_TRACE(active_first ? "loaded into an active instance" : "loaded before activation");
        ClapInstance inst;
        if (active_first) {
            ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
            ASSERT_TRUE(inst.clap->start_processing(inst.clap));
            inst.block();
        }
        ASSERT_TRUE(inst.load(saved));
        if (!active_first) {
            ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
            ASSERT_TRUE(inst.clap->start_processing(inst.clap));
        }
        std::vector<ChainOrder> orders;
        g_orders = &orders;
        inst.plugin->set_engine_runner(&order_recorder);
        clap::clap_event_midi cc{
            {sizeof(clap::clap_event_midi), 3, clap::CORE_EVENT_SPACE_ID, clap::EVENT_MIDI, 0},
            0,
            {0xB0, 20, 0}};
        inst.host.input.push_back(&cc.header);
        inst.block();
        g_orders = nullptr;
        ASSERT_FALSE(orders.empty());
        EXPECT_EQ(orders.front(), reordered);
        const auto reports = inst.host.out_events();
        const clap::clap_id out = inst.param_id("Output");
        ASSERT_NE(out, clap::INVALID_ID);
        const auto moved = std::find_if(reports.begin(), reports.end(), [&](const test::RecordedEvent& e) {
            return e.type == clap::EVENT_PARAM_VALUE && e.param_id == out;
        });
        ASSERT_NE(moved, reports.end()) << "the mapped controller's move is reported to the host";
        EXPECT_EQ(moved->time, 3u);
    }
}

// A host moves Macro 1 at the block's start while a mapped controller arrives at sample 5: the
// macro's targets move at 0, after the controller's change was made, yet the host must receive
// every value in sample order, and sorting them allocates nothing.
TEST(KeldThroughClap, OwnChangesReachTheHostInSampleOrder) {
    ClapInstance inst;
    *inst.plugin->params().fields.midi_map.write() = {{20, "out"}};
    *inst.plugin->params().fields.midi_takeover.write() = TAKEOVER_NONE;
    ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    inst.block();
    const clap::clap_id macro = inst.param_id("Macro 1");
    const clap::clap_id out = inst.param_id("Output");
    ASSERT_NE(macro, clap::INVALID_ID);
    ASSERT_NE(out, clap::INVALID_ID);
    const auto move = test::param_event(0, macro, 0.8);
    clap::clap_event_midi cc{
        {sizeof(clap::clap_event_midi), 5, clap::CORE_EVENT_SPACE_ID, clap::EVENT_MIDI, 0}, 0, {0xB0, 20, 0}};
    inst.host.recorded_count = 0;
    inst.host.input = {&move.header, &cc.header};
    const test::AllocationCounter count;
    inst.block();
    EXPECT_EQ(count.count(), 0u);

    const auto reports = inst.host.out_events();
    const auto at = [&](std::uint32_t time) {
        return std::ranges::count_if(reports, [&](const test::RecordedEvent& e) {
            return e.type == clap::EVENT_PARAM_VALUE && e.time == time;
        });
    };
    EXPECT_GT(at(0), 0) << "the macro's targets are reported";
    EXPECT_GT(at(5), 0) << "the controller's move is reported";
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].time, reports[i].time) << "event " << i << " of " << reports.size();
}

// The main and copy snapshots of the last engine call.
struct Snapshots {
    Settings main{};
    std::array<std::optional<Settings>, COPY_COUNT> copies;
};
Snapshots* g_snapshots = nullptr;

void snapshot_recorder(ChainEngine& engine, std::span<float>, std::span<float>, std::optional<Sidechain>,
                       const Settings& s, double, std::optional<double>) noexcept {
    if (!g_snapshots) return;
    g_snapshots->main = s;
    g_snapshots->copies = engine.copy_settings;
}

// What walking every parameter and field now gives the block (no transport: 120 BPM; no lead,
// notes or capture), from new sources over the instance's parameter sets.
Snapshots walked_now(KeldPlugin& plugin) {
    KeldParams& params = plugin.params();
    auto main = snapshot_source_of(params);
    EXPECT_TRUE(main.has_value());
    const BlockShared shared = block_shared_read(*plugin.shared());
    Snapshots out;
    out.main = block_settings(BlockContext{}, *main, shared);
    std::array<std::optional<SnapshotSource>, COPY_COUNT> copies;
    std::array<SnapshotSource*, COPY_COUNT> sources{};
    for (std::size_t k = 0; k < COPY_COUNT && k < params.section_copies.copies.size(); ++k) {
        if (auto src = snapshot_source_of(*params.section_copies.copies[k]))
            sources[k] = &copies[k].emplace(*src);
    }
    copy_settings(out.copies, copy_section_flags(main->fields), sources, shared, BlockContext{}.host_tempo,
                  {}, out.main);
    return out;
}

// Every block plays the snapshots a walk of everything would give, whichever way the parameters
// and fields moved since the last: host events (a section copy's parameters among them), a mapped
// controller, a macro moving its targets, the editor's setters, a state load, a modulation route
// coming and going, and the fields the walk reads (the copies' list too); or nothing at all.
TEST(KeldThroughClap, EveryBlockPlaysWhatAWalkOfEverythingGives) {
    ClapInstance inst;
    auto& f = inst.plugin->params().fields;
    *f.midi_map.write() = {{20, "out"}};
    *f.midi_takeover.write() = TAKEOVER_NONE;
    *f.section_copies.write() = {{section::EQ, 0}, {section::REVERB, 2}};
    ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    inst.block();
    const std::vector<std::uint8_t> saved = inst.plugin->save_state();
    const fw::ParamList list = inst.plugin->param_list();
    Snapshots seen;
    g_snapshots = &seen;
    inst.plugin->set_engine_runner(&snapshot_recorder);

    std::mt19937 rng{5};
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const auto unit = [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng); };
    std::vector<clap::clap_event_param_value> moves;
    clap::clap_event_midi cc{
        {sizeof(clap::clap_event_midi), 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_MIDI, 0}, 0, {0xB0, 20, 0}};
    const auto host_move = [&](clap::clap_id id, double value) {
        moves.push_back(test::param_event(static_cast<std::uint32_t>(below(BLOCK)), id, value));
    };
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::array<Step, 10> steps{{
        {"nothing", [] {}},
        {"host events",
         [&] {
             for (int k = 0; k < 3; ++k) {
                 clap::clap_param_info info{};
                 ASSERT_TRUE(
                     inst.params->get_info(inst.clap, static_cast<std::uint32_t>(below(list.size())), &info));
                 host_move(info.id, info.min_value + (info.max_value - info.min_value) * unit());
             }
         }},
        {"mapped controller",
         [&] {
             cc.data[2] = static_cast<std::uint8_t>(below(128));
             inst.host.input.push_back(&cc.header);
         }},
        {"macro", [&] { host_move(inst.param_id("Macro 1"), unit()); }},
        {"editor setters",
         [&] {
             fw::Param& p = *list[below(list.size())].param;
             p.set_plain(p.normalized_to_plain(unit()));
             list[below(list.size())].param->set_normalized(unit());
         }},
        {"state load", [&] { ASSERT_TRUE(inst.load(saved)); }},
        {"modulation route on or off",
         [&] {
             auto cfg = f.mod_cfg.write();
             if (cfg->routes.empty())
                 cfg->routes.push_back({.target = "out", .src = 0, .depth = 0.5f, .curve = {}});
             else
                 cfg->routes.clear();
             inst.plugin->shared()->mod_generation.fetch_add(1);
         }},
        {"section options and place-off",
         [&] {
             *f.section_opts.write() = {{below(SECTION_COUNT), CopyOpt{.level = unit()}}};
             *f.place_off.write() = static_cast<std::uint32_t>(rng());
         }},
        {"pads and arp grid",
         [&] {
             *f.pad_cfg.write() = {PadConfig{.effect = below(9), .a = unit(), .mix = unit()}};
             *f.arp_grid.write() = ArpGrid(below(40), ArpStep{.vel = unit()});
         }},
        {"section copies",
         [&] {
             *f.section_copies.write() = {{section::DYNAMICS, below(COPY_COUNT)}};
         }},
    }};
    for (int i = 0; i < 300; ++i) {
        const Step& step = steps[below(steps.size())];
        SCOPED_TRACE(fmt::format("block {}: {}", i, step.name));
        moves.clear();
        step.run();
        std::ranges::sort(moves, {}, [](const auto& m) { return m.header.time; });
        for (const auto& m : moves) inst.host.input.push_back(&m.header);
        inst.block();
        const Snapshots want = walked_now(*inst.plugin);
        ASSERT_EQ(settings_dump(seen.main), settings_dump(want.main));
        for (std::size_t k = 0; k < COPY_COUNT; ++k) {
            SCOPED_TRACE(fmt::format("copy {}", k));
            ASSERT_EQ(seen.copies[k].has_value(), want.copies[k].has_value());
            if (want.copies[k]) {
                ASSERT_EQ(settings_dump(*seen.copies[k]), settings_dump(*want.copies[k]));
            }
        }
    }
    g_snapshots = nullptr;
}

TEST(KeldThroughClap, AudioThreadCallsBetweenBlocksAndAModeChangeAllocateNothing) {
    ClapInstance inst;
    ASSERT_TRUE(inst.clap->activate(inst.clap, 48000.0, 1, BLOCK));
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    for (int b = 0; b < 8; ++b) inst.block();

    // "Latency Mode" to "Live": a new quality mode, which waits for the host's restart.
    const clap::clap_id latmode = inst.param_id("Latency Mode");
    ASSERT_NE(latmode, clap::INVALID_ID);
    const auto live = test::param_event(0, latmode, 1.0);
    const int restarts_before = inst.host.restarts;

    const test::AllocationCounter count;
    inst.clap->stop_processing(inst.clap);
    ASSERT_TRUE(inst.clap->start_processing(inst.clap));
    inst.clap->reset(inst.clap);
    inst.block();
    inst.host.input.push_back(&live.header);
    inst.block();
    inst.block();
    EXPECT_EQ(count.count(), 0u);
    // The request reaches the host from the main thread.
    inst.clap->on_main_thread(inst.clap);
    EXPECT_EQ(inst.host.restarts, restarts_before + 1);
}

}  // namespace
}  // namespace keld
