// The block entry: quality mode, latency and tail; the engine run in modulation slices through a
// recording stand-in engine; the latency report on mode changes; the solo watchdog; and the
// handling of non-finite samples.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "keld/engine/frame_history.h"
#include "keld/params/default_macros.h"
#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/quality_latency.h"
#include "support/alloc_counter.h"
#include "support/no_host.h"
#include "support/test_constants.h"

namespace keld {
namespace {

using test::RATE;
// The same number sizes Entry's buffers and is the block limit given to initialize, so
// Entry::block can be asked for at most this many samples.
constexpr std::uint32_t MAX_BLOCK = 4096;
using test::NaN;

// [SECTION] Quality mode, latency and tail

TEST(QualityMode, FollowsRenderTrackingAndLatencyMode) {
    // Each row names only the inputs it is about. The others keep the defaults of QualityInputs,
    // so changing a default changes what the rows test.
    struct Case {
        const char* name;
        QualityInputs in;
        std::uint64_t want;
    };
    // The rows pin the precedence: offline together with best_on_export wins over tracking,
    // tracking wins over latency_mode, and with neither the latency mode itself is the answer. The
    // first row has tracking on and latency mode 2 and still wants 0; "tracking with harmony" has
    // latency mode 1 and still wants 3.
    const std::array cases{
        Case{"offline best quality beats everything",
             {.offline = true, .best_on_export = true, .tracking = true, .tune_on = true, .latency_mode = 2},
             0},
        Case{"best quality counts only offline", {.best_on_export = true, .latency_mode = 1}, 1},
        Case{"offline without best quality", {.offline = true, .latency_mode = 2}, 2},
        Case{"tracking with tune", {.tracking = true, .tune_on = true}, 3},
        Case{"tracking with harmony", {.tracking = true, .harmony_on = true, .latency_mode = 1}, 3},
        Case{"tracking alone", {.tracking = true, .latency_mode = 1}, 4},
        Case{"studio", {.latency_mode = 0}, 0},
        Case{"ultra-low", {.latency_mode = 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quality_mode_for(c.in), c.want);
    }
}

// One engine is changed step by step and not rebuilt between checks, so each expected sum carries
// the fields set before it. A step inserted in the middle shifts the totals after it.
TEST(LatencySum, AddsEveryTermOfTheEngine) {
    ChainEngine e;
    EXPECT_EQ(latency_sum(e), 0u);
    e.oversampling_latency = 16;
    e.limiter_lookahead = 72;
    // The oversampling latency counts three times: 3 x 16 + 72 = 120 samples.
    EXPECT_EQ(latency_sum(e), 3u * 16 + 72);
    e.true_peak_delay = 40;
    EXPECT_EQ(latency_sum(e), 3u * 16 + 72 + 40);
    e.true_peak_delay = 0;
    // Each 4x stage adds half of the oversampling latency, 8 of 16, so the sum is 48 + 8 + 8 + 72
    // = 136.
    e.tone_4x = e.fx_4x = true;
    EXPECT_EQ(latency_sum(e), 3u * 16 + 8 + 8 + 72);
    e.restore_latency = 1023;
    e.arp_latency = 5;
    e.linear_eq_active = true;
    EXPECT_EQ(latency_sum(e), 3u * 16 + 16 + 72 + 1023 + 5 + 3072);
    // Both 4x flags are still on here. With the base latency at 0, the 48 and the 16 go together
    // and the sum falls from 4236 to 4172.
    e.oversampling_latency = 0;
    EXPECT_EQ(latency_sum(e), 72u + 1023 + 5 + 3072) << "4x adds nothing while oversampling is off";
    // Both tuners get their latency at once, but edit's share stays out of the sum until
    // pitch_edit_separate is set: 4172 + 1673 = 5845 first, then 4172 + 2 x 1673 = 7518.
    e.tune.built = true;
    e.tune.main.latency = 1673;
    e.tune.edit.latency = 1673;
    EXPECT_EQ(latency_sum(e), 72u + 1023 + 5 + 3072 + 1673) << "the tune tuner";
    e.pitch_edit_separate = true;
    EXPECT_EQ(latency_sum(e), 72u + 1023 + 5 + 3072 + 2 * 1673) << "and the pitch-edit tuner apart from tune";
    e.tuner_bypassed = true;
    e.pitch_edit_separate = false;
    EXPECT_EQ(latency_sum(e), 72u + 1023 + 5 + 3072) << "a bypassed tuner adds nothing";
}

TEST(Tail, KeepAliveTenSecondsOrHalfASecondPlusLatency) {
    struct Case {
        const char* name;
        bool space, freeze, rack;
        std::uint8_t athrow;
        fw::ProcessStatus want;
    };
    // The latency is added on top of the tail time: at 48 kHz ten seconds give 480000 + 100
    // samples and half a second gives 24000 + 100. The "rack" row also has freeze on with space
    // off, which shows that freeze keeps the plugin alive only together with space.
    constexpr std::uint32_t L = 100;
    const std::array cases{
        Case{"frozen space", true, true, true, 1, fw::ProcessStatus::keep_alive()},
        Case{"space", true, false, false, 0, fw::ProcessStatus::tail_of(480000 + L)},
        Case{"rack", false, true, true, 0, fw::ProcessStatus::tail_of(480000 + L)},
        Case{"automatic throws", false, false, false, 2, fw::ProcessStatus::tail_of(480000 + L)},
        Case{"dry", false, false, false, 0, fw::ProcessStatus::tail_of(24000 + L)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s{};
        s.space_on = c.space;
        s.freeze = c.freeze;
        s.rack_on = c.rack;
        s.athrow_mode = c.athrow;
        const fw::ProcessStatus got = tail_status(s, RATE, L);
        EXPECT_EQ(got.kind, c.want.kind);
        EXPECT_EQ(got.tail, c.want.tail);
    }
    // Without a usable rate the seconds part drops out and only the latency of 7 remains. At a
    // rate of 1e12 even half a second is 5e11 samples, far over the 32-bit range, so the result
    // has to stop at the maximum and not wrap.
    Settings s{};
    EXPECT_EQ(tail_status(s, NaN, 7).tail, 7u) << "a NaN rate counts as no tail";
    EXPECT_EQ(tail_status(s, 1e12f, 0).tail, std::numeric_limits<std::uint32_t>::max());
}

// [SECTION] Block entry fixture

// What the stand-in engine saw of each call.
struct EngineCall {
    std::size_t length;
    std::optional<double> position;
    float out_db;                              // the snapshot's output level
    std::optional<std::array<float, 2>> side;  // first sidechain sample, left and right
    ChainOrder order;
};
// The engine runner is a plain function that carries no state of its own, so it reaches the
// running test through this pointer. Null means that calls are not recorded, which is how the
// tests that install the runner without RecordedCalls use it.
std::vector<EngineCall>* g_calls = nullptr;
bool g_poison = false;  // the stand-in hands NaN back

// Leaves the audio as it came unless g_poison is set, so a sample that differs from what the test
// put in was changed by the block entry around the engine. Recording appends to a vector, which
// can allocate; a test that counts allocations must therefore leave g_calls null.
void recording_engine(ChainEngine& engine, std::span<float> left, std::span<float> right,
                      std::optional<Sidechain> sc, const Settings& s, double,
                      std::optional<double> position) noexcept {
    std::optional<std::array<float, 2>> side;
    // The first samples are copied out because the spans only view the caller's memory, which may
    // hold something else by the time the test looks. Reading right[0] after checking only the
    // left relies on both sides having the same length.
    if (sc && !sc->left.empty()) side = std::array{sc->left[0], sc->right[0]};
    if (g_calls) g_calls->push_back({left.size(), position, s.output_db, side, s.order});
    // One bad sample per channel is enough to test the output check, and the bad gain tests that
    // the engine's state is cleared as well as the buffer.
    if (g_poison && !left.empty()) {
        left[0] = right[0] = NaN;
        engine.input_gain = NaN;  // the state that went bad with it
    }
}

// Runs the instance's blocks through the stand-in and records its calls while it lives; an
// assertion that ends a test early still unhooks the record.
struct RecordedCalls {
    // g_calls points into this object, so only one may record at a time and it has to stay where
    // it is, hence the deleted copies.
    explicit RecordedCalls(KeldPlugin& plugin) {
        g_calls = &calls;
        plugin.set_engine_runner(&recording_engine);
    }
    // The runner stays installed in the plugin. Later blocks still go through it, but with a null
    // pointer they record nothing.
    ~RecordedCalls() { g_calls = nullptr; }
    RecordedCalls(const RecordedCalls&) = delete;
    RecordedCalls& operator=(const RecordedCalls&) = delete;

    std::vector<EngineCall> calls;
};

// One plugin instance with the host's side around it: latency report, transport, output events and
// audio buffers. Parameters can be set before or after activate. The members initialise in the
// order written, and list is taken from plugin, so plugin has to stay above it.
struct Entry {
    std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::LatencyReport latency;
    test::NoHost host;
    fw::Transport transport;
    fw::OutputEvents out;
    // Blocks are processed in place: after a call these hold the output, and the next call reads
    // that output as its input. A test that needs a known input has to refill them first.
    std::vector<float> left = std::vector<float>(MAX_BLOCK, 0.25f), right = left;
    fw::ParamList list = plugin->param_list();

    // Runs initialize and then reset, and may be called again on the same instance, as the tests
    // do after a restart request or a state load. A failed ASSERT leaves only this function, so
    // reset is skipped and the calling test goes on.
    void activate(fw::ProcessMode mode = fw::ProcessMode::Realtime) {
        fw::AudioLayout layout = keld_audio_port_configs()[1];
        fw::InitContext init{latency, host};
        ASSERT_TRUE(plugin->initialize(
            layout, {.sample_rate = RATE, .max_block = MAX_BLOCK, .process_mode = mode}, init));
        plugin->reset();
    }
    // The id must be one of the plugin's parameters: EXPECT_TRUE puts a wrong id into the log but
    // does not stop the call before the index is used.
    fw::Param& param(std::string_view id) {
        const auto index = find_param_index(list, id);
        EXPECT_TRUE(index) << id;
        return *list[*index].param;
    }
    // Takes the value in the parameter's own units and stores it through that parameter's mapping,
    // with no event sent. Settings the engine is built from, such as the latency mode, show in the
    // engine only after an activation.
    void set(std::string_view id, float plain) {
        fw::Param& p = param(id);
        p.set_normalized(p.plain_to_normalized(plain));
    }
    // Runs the first n samples of left and right with no sidechain and no stem outputs. The output
    // events are cleared first, so after the call out holds what this block sent and nothing
    // older.
    fw::ProcessStatus block(std::uint32_t n, std::span<const fw::Event> events = {}) {
        std::array<float*, 2> channels{left.data(), right.data()};
        const fw::Buffer main{channels, n};
        fw::ProcessContext context{transport, events, out, latency};
        out.clear();
        return plugin->process(main, {}, context);
    }
    // Latency requests since the last call.
    int requests() { return latency.take_request() ? 1 : 0; }
    // The generation goes up once the route is in the list, to mark the config as changed. The
    // write guard lives until the function returns, so the next block finds the config free.
    void add_route(std::string_view target) {
        auto cfg = plugin->params().fields.mod_cfg.write();
        cfg->routes.push_back({.target = std::string(target), .src = 0, .depth = 0.5f, .curve = {}});
        plugin->shared()->mod_generation.fetch_add(1);
    }
};

// [SECTION] Activation

TEST(Activation, PadsStoredMacrosAndResetsTheScale) {
    Entry e;
    auto& f = e.plugin->params().fields;
    const std::vector<MacroDef> defaults = default_macros();
    // Three macros are stored below, so there must be a fourth default or the padding would have
    // nothing to show.
    ASSERT_GE(defaults.size(), 4u);
    {
        // The scope gives the write guard back before activation, which has to extend this same
        // list.
        auto macros = f.macros.write();
        macros->assign(3, MacroDef{.name = "mine", .targets = {}});
    }
    *f.ui_scale.write() = 1.7f;
    e.activate();
    {
        const auto macros = f.macros.read();
        ASSERT_EQ(macros->size(), defaults.size());
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*macros)[i].name, "mine");
        for (std::size_t i = 3; i < defaults.size(); ++i) EXPECT_EQ((*macros)[i], defaults[i]);
    }
    EXPECT_EQ(*f.ui_scale.read(), 0.9f);
    EXPECT_FALSE(e.plugin->engine()->linear_eq_active);
}

TEST(Activation, UnchangedPitchListsLeaveTheEditorsCellsAlone) {
    Entry e;
    auto& f = e.plugin->params().fields;
    *f.pitch_edits.write() = {{4, 2.0f}, {70000, 1.0f}};
    *f.pitch_cuts.write() = {9};
    e.activate();
    // The cells belong to the shared state and not to the activation, so this reference is used
    // across all three activations below.
    PitchEditBuffers& cells = e.plugin->shared()->take->cells;
    EXPECT_EQ(cells.edit[4].load(), 2.0f);
    // A step that the list does not name holds NaN. The check needs isnan, since NaN compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(cells.edit[5].load()));
    EXPECT_EQ(cells.cut[9].load(), 1);

    cells.edit[5] = -1.0f;  // the editor's edit since
    // The edit above went into the cell only and the stored list is as before, so this activation
    // must not copy the list over it.
    e.activate();
    EXPECT_EQ(cells.edit[5].load(), -1.0f) << "same lists: cells untouched";
    *f.pitch_edits.write() = {{4, 3.0f}};
    // The new list has step 4 alone. Step 5 going back to NaN shows that the cells are cleared
    // before they are filled, not merged with what was there.
    e.activate();
    EXPECT_EQ(cells.edit[4].load(), 3.0f);
    EXPECT_TRUE(std::isnan(cells.edit[5].load())) << "new lists: cells refilled";
}

TEST(Activation, ALoadedProjectReachesTheBlockWhole) {
    // The project: reverb first, and controller 20 mapped to the output level, which jumps to it.
    const ChainOrder reordered{9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13};
    std::vector<std::uint8_t> saved;
    {
        // This instance exists only to produce the saved bytes; it is gone before they are loaded,
        // so nothing but the state can carry the settings over.
        Entry source;
        auto& f = source.plugin->params().fields;
        *f.chain_order.write() = {reordered.begin(), reordered.end()};
        *f.midi_map.write() = {{20, "out"}};
        *f.midi_takeover.write() = TAKEOVER_NONE;
        saved = source.plugin->save_state();
    }
    for (const bool active_first : {false, true}) {
        SCOPED_TRACE(active_first ? "loaded into an active instance" : "loaded before activation");
        Entry e;
        if (active_first) {
            e.activate();
            e.block(64);
        }
        ASSERT_TRUE(e.plugin->load_state(saved));
        e.activate();  // the adapter runs activation again after a load into an active instance
        RecordedCalls recorded(*e.plugin);
        const fw::Param& out = e.param("out");
        const float before = out.plain_value();
        // 0xB0 is a control change on the first MIDI channel, here controller 20 with value 0. Its
        // time of 3 samples into the block has to come back in the report to the host.
        const std::array events{fw::Event{.time = 3, .kind = fw::EventKind::Midi, .midi = {0xB0, 20, 0}}};
        e.block(64, events);
        ASSERT_EQ(recorded.calls.size(), 1u);
        EXPECT_EQ(recorded.calls[0].order, reordered);
        EXPECT_NE(out.plain_value(), before) << "the mapped controller moved the output level";
        // Moving a parameter by MIDI must also tell the host: exactly one ParamValue event is
        // expected, with the parameter's index in the list and the time of the controller message.
        const auto reports = e.out.events();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].kind, fw::EventKind::ParamValue);
        EXPECT_EQ(reports[0].param_index, static_cast<std::uint32_t>(*find_param_index(e.list, "out")));
        EXPECT_EQ(reports[0].time, 3u);
    }
}

TEST(Activation, MonoInputLayoutCopiesTheLeftChannel) {
    Entry e;
    fw::InitContext init{e.latency, e.host};
    ASSERT_TRUE(e.plugin->initialize(keld_audio_port_configs()[2],
                                     {.sample_rate = RATE, .max_block = MAX_BLOCK}, init));
    RecordedCalls recorded(*e.plugin);
    // With the right side cleared and an engine that changes nothing, the 0.25 found there after
    // the block can only have come from the left channel.
    std::fill(e.right.begin(), e.right.end(), 0.0f);
    e.block(32);
    EXPECT_EQ(e.right[0], 0.25f) << "the main input's one channel on both sides";
}

// [SECTION] Engine run

TEST(BlockEntry, RoutesCutTheBlockIntoSlicesOf64) {
    Entry e;
    e.activate();
    RecordedCalls recorded(*e.plugin);
    auto& calls = recorded.calls;

    e.block(200);
    ASSERT_EQ(calls.size(), 1u) << "no routes: one call over the block";
    EXPECT_EQ(calls[0].length, 200u);

    e.add_route("out");
    // Clearing the record leaves the second block's calls alone in it: 200 = 3 x 64 + 8, and the
    // rest runs as a short slice of its own.
    calls.clear();
    e.block(200);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].length, 64u);
    EXPECT_EQ(calls[1].length, 64u);
    EXPECT_EQ(calls[2].length, 64u);
    EXPECT_EQ(calls[3].length, 8u);
}

TEST(BlockEntry, SlicePositionsAdvanceWithTheTransport) {
    Entry e;
    e.activate();
    RecordedCalls recorded(*e.plugin);
    auto& calls = recorded.calls;
    e.add_route("out");
    e.transport.playing = true;
    e.transport.tempo = 120.0;
    e.transport.song_pos_beats = 4.0;
    e.block(128);
    ASSERT_EQ(calls.size(), 2u);
    // value_or(-1) turns a missing position into a failed comparison. The second slice starts 64
    // samples later: at 120 BPM, or 2 beats per second, that is 64 / 48000 x 2 = 0.00267 beats
    // after beat 4.
    EXPECT_DOUBLE_EQ(calls[0].position.value_or(-1), 4.0);
    EXPECT_DOUBLE_EQ(calls[1].position.value_or(-1), 4.0 + 64.0 / RATE * 2.0);
}

TEST(BlockEntry, LockedModulationConfigKeepsThePreviousOffsets) {
    Entry e;
    e.activate();
    RecordedCalls recorded(*e.plugin);
    auto& calls = recorded.calls;
    e.add_route("out");
    const fw::Param& out = e.param("out");
    // What modulation alone adds to the parameter, in normalised units; the value set by the user
    // is subtracted.
    const auto offset = [&] { return out.normalized() - out.unmodulated_normalized(); };

    e.block(512);
    const float first = offset();
    EXPECT_NE(first, 0.0f) << "the LFO moved the output level";
    {
        // The test holds the config's write guard on the very thread that runs the block. A block
        // that waited for the guard would hang here, so it has to go on with the offsets it
        // already has: 512 / 64 = 8 slices, all with the same output level.
        auto lock = e.plugin->params().fields.mod_cfg.write();
        calls.clear();
        e.block(512);
        EXPECT_EQ(calls.size(), 8u) << "still cut into slices";
        EXPECT_EQ(offset(), first);
        for (const auto& c : calls) EXPECT_EQ(c.out_db, calls[0].out_db) << "one snapshot for the block";
    }
    e.block(512);
    EXPECT_NE(offset(), first) << "free again: the LFO moves on";
}

TEST(BlockEntry, OneChannelBuffersAndSidechainsRunAsPairs) {
    Entry e;
    e.activate();
    RecordedCalls recorded(*e.plugin);
    auto& calls = recorded.calls;
    e.add_route("out");  // a one-channel block still runs in one call
    // Entry::block passes two channels, so this test builds the one-channel buffer and calls
    // process itself. The 100 samples would be cut into 64 + 36 if the buffer had two channels,
    // because a route is set.
    std::array<float*, 1> mono{e.left.data()};
    std::vector<float> side(100, 0.5f);
    std::array<float*, 1> side_channels{side.data()};
    const std::array side_in{fw::Buffer{side_channels, 100}};
    fw::ProcessContext context{e.transport, {}, e.out, e.latency};
    e.plugin->process(fw::Buffer{mono, 100}, {.inputs = side_in, .outputs = {}}, context);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].length, 100u);
    ASSERT_TRUE(calls[0].side);
    EXPECT_EQ((*calls[0].side)[0], 0.5f);
    EXPECT_EQ((*calls[0].side)[1], 0.5f) << "one sidechain channel feeds both sides";

    calls.clear();
    e.block(100);
    // at(0) throws if the block made no engine call, where plain indexing would read past the end
    // of an empty vector.
    EXPECT_FALSE(calls.at(0).side) << "no sidechain connected";
}

// [SECTION] Quality mode on the audio thread

TEST(BlockEntry, ModeChangeAsksForARestartWhoseActivationBuildsTheEngine) {
    Entry e;
    e.activate();
    ASSERT_TRUE(e.plugin->engine());
    EXPECT_EQ(e.plugin->engine()->quality_mode, 0u);
    // With the default parameters this is 48 + 72 + 40 + 1673 = 1833 samples. The 72 is 1.5 ms at
    // 48 samples per millisecond.
    const std::uint32_t studio = e.plugin->reported_latency();
    EXPECT_EQ(studio, 3u * 16 + 72 + 40 + 1673)
        << "oversamplers, the tuner, the 1.5 ms limiter look-ahead and the true-peak guard at 48 kHz";
    EXPECT_EQ(e.latency.load(), studio);
    e.block(256);
    EXPECT_EQ(e.requests(), 0) << "unchanged latency is never re-reported";
    EXPECT_FALSE(e.latency.take_restart());

    // Tune and harmony have to be off for tracking to give mode 4; with either of them on it gives
    // mode 3.
    e.set("t_on", 0.0f);
    e.set("h_on", 0.0f);
    e.set("track", 1.0f);
    {
        // The counter's scope holds just the two blocks, so the activation further down, which
        // does build an engine, stays outside the count.
        const test::AllocationCounter count;
        e.block(256);
        e.block(256);
        EXPECT_EQ(count.count(), 0u) << "no engine is built on the audio thread";
    }
    EXPECT_EQ(e.plugin->engine()->quality_mode, 0u) << "the running engine plays on until the restart";
    EXPECT_EQ(e.requests(), 1) << "asked once";
    EXPECT_TRUE(e.latency.take_restart());
    e.activate();
    EXPECT_EQ(e.plugin->engine()->quality_mode, 4u) << "tracking with tune and harmony off";
    EXPECT_EQ(e.latency.load(), 0u);

    // Back again: one more restart, and the activation brings the studio latency back.
    e.set("track", 0.0f);
    // This block notices the change and asks for the restart; the engine of mode 0 exists only
    // after the activation that follows.
    e.block(256);
    EXPECT_TRUE(e.latency.take_restart());
    e.activate();
    EXPECT_EQ(e.plugin->engine()->quality_mode, 0u);
    EXPECT_EQ(e.latency.load(), studio);
    e.block(256);
    EXPECT_FALSE(e.latency.take_restart());
}

TEST(BlockEntry, ResetAllocatesNothingAndKeepsTheEngine) {
    Entry e;
    e.activate();
    for (int b = 0; b < 4; ++b) e.block(512);
    const ChainEngine* engine = &*e.plugin->engine();
    // Counting starts after activation and four blocks, so only reset and the block after it are
    // measured. The address check then shows that the engine is still the same object.
    const test::AllocationCounter count;
    e.plugin->reset();
    e.block(512);
    EXPECT_EQ(count.count(), 0u);
    EXPECT_EQ(&*e.plugin->engine(), engine);
}

// A new effect's buffers travel through the host's main-thread call: the block that sees the change
// asks for it, the call builds them, the next block runs on them, and the old ones go back the same
// way. The blocks allocate and free nothing.
TEST(BlockEntry, AnEffectsBuffersTravelThroughTheMainThreadCall) {
    Entry e;
    e.set("rk_on", 1.0f);
    e.set("rko_1", 1.0f);
    e.activate();
    e.block(64);
    // The reference points into the running engine. It stays good here because nothing below
    // activates the plugin again.
    const RackSlotState& slot = e.plugin->engine()->rack.slots[0];
    std::size_t allocations = 0, frees = 0;
    // Each block gets its own counter, so what on_main_thread allocates and frees between the
    // blocks is left out of the sums.
    const auto counted_block = [&] {
        const test::AllocationCounter count;
        e.block(64);
        allocations += count.count();
        frees += count.frees();
    };
    e.set("rkk_1", 31.0f);  // granular: two recordings of 5 s
    counted_block();
    EXPECT_EQ(slot.kind, 0u) << "waiting for its buffers";
    ASSERT_TRUE(e.latency.take_main_thread());
    e.plugin->on_main_thread();
    counted_block();
    EXPECT_EQ(slot.kind, 31u);
    EXPECT_FALSE(slot.work[0].empty());

    e.set("rkk_1", 2.0f);  // ring mod: no buffers, runs at once
    counted_block();
    EXPECT_EQ(slot.kind, 2u);
    // Handing the buffers back can take more than one exchange between block and main thread, so
    // the loop goes on while the plugin asks. The limit of three rounds makes a request that never
    // ends fail the test and not hang it.
    for (int round = 0; round < 3 && e.latency.take_main_thread(); ++round) {
        e.plugin->on_main_thread();
        counted_block();
    }
    EXPECT_TRUE(slot.work[0].empty()) << "the recordings went back to be freed";
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
}

TEST(BlockEntry, TunerReadingsReachTheSharedState) {
    // A sung A a little sharp in "Studio": the key display's class A gathers confidence and the
    // delay readout glides towards the tuner's 1673 samples.
    Entry e;
    e.set("t_on", 1.0f);
    e.activate();
    for (int b = 0; b < 60; ++b) {
        for (std::size_t i = 0; i < 512; ++i) {
            // Time runs on over the block borders (sample 512 of the tone is the first of block
            // 1), so the tuner hears one steady tone without jumps in phase.
            const double t = static_cast<double>(b * 512 + static_cast<int>(i)) / RATE;
            e.left[i] = e.right[i] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 452.0 * t));
        }
        e.block(512);
    }
    const SharedState& sh = *e.plugin->shared();
    // 452 Hz is note 69.46; the tuner pulls it to the nearest note of C minor, B flat.
    EXPECT_NEAR(sh.tuner_pitch.load(), 69.46f, 0.05f);
    EXPECT_EQ(sh.tuner_second.load(), 70.0f);
    EXPECT_GT(sh.pitch_confidence.load(), 0.5f);
    EXPECT_GT(sh.pitch_classes[9].load(), 10.0f);
    // The key display counts the sung note, not the tuner's target: 69.46 rounds to 69, and 69 mod
    // 12 = 9, while the target 70 would be class 10. The other classes must stay under a twentieth
    // of class 9.
    for (std::size_t k = 0; k < 12; ++k)
        if (k != 9) {
            EXPECT_LT(sh.pitch_classes[k].load(), 0.05f * sh.pitch_classes[9].load()) << k;
        }
    // 1673 samples are 34.9 ms at 48 kHz. The readout approaches that from below, so after 60
    // blocks it must be over 90 % of it, about 31.4 ms, yet not quite there.
    const float studio_ms = 1673.0f * 1000.0f / RATE;
    EXPECT_GT(sh.tuner_delay.load(), 0.9f * studio_ms);
    EXPECT_LT(sh.tuner_delay.load(), studio_ms);

    // The editor's clear of the key weights is taken at the start of the next block, before its adds.
    SharedState& writable = *e.plugin->shared();
    writable.pitch_classes_reset = 1;
    std::fill(e.left.begin(), e.left.end(), 0.0f);
    std::fill(e.right.begin(), e.right.end(), 0.0f);
    e.block(64);
    EXPECT_EQ(sh.pitch_classes_reset.load(), 0);
    EXPECT_LT(sh.pitch_classes[9].load(), 1.0f) << "one short block adds far less than the 60 before";
}

TEST(BlockEntry, LatencyIsTheSumOfEachMode) {
    struct Case {
        const char* name;
        float latmode, track, eqlin;
        std::uint32_t want;
    };
    // The fixed part is 160 samples and stays the same in the three latency modes; only the
    // tuner's share changes. That gives 1833, 1275 and 871 samples, and 1833 + 3072 = 4905 with
    // the linear-phase EQ.
    constexpr std::uint32_t STUDIO = 3 * 16 + 72 + 40;  // oversamplers, limiter, true-peak guard
    const std::array cases{
        Case{"studio", 0, 0, 0, STUDIO + 1673},
        Case{"live", 1, 0, 0, STUDIO + 1115},
        Case{"ultra-low", 2, 0, 0, STUDIO + 711},
        Case{"studio with linear-phase EQ", 0, 0, 1, STUDIO + 1673 + 3072},
        Case{"tracking drops the linear-phase EQ and the tuner's latency", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry e;
        e.set("latmode", c.latmode);
        e.set("track", c.track);
        e.set("eqlin", c.eqlin);
        e.activate();
        e.block(64);
        EXPECT_EQ(e.latency.load(), c.want);
        EXPECT_EQ(e.plugin->shared()->latency_samples.load(), static_cast<float>(c.want));
    }
}

TEST(BlockEntry, OfflineRenderWithBestQualityUsesModeZero) {
    Entry e;
    e.set("latmode", 2);
    e.set("hqexp", 1);
    e.activate(fw::ProcessMode::Offline);
    EXPECT_EQ(e.plugin->engine()->quality_mode, 0u);
    // Same parameters as the first instance, other process mode: only the offline one gets mode 0,
    // and in real time the latency mode of 2 stands.
    Entry r;
    r.set("latmode", 2);
    r.set("hqexp", 1);
    r.activate(fw::ProcessMode::Realtime);
    EXPECT_EQ(r.plugin->engine()->quality_mode, 2u);
}

// [SECTION] Solo watchdog

TEST(BlockEntry, SoloEndsAfterOneAndAHalfSecondsOfAStalledEditor) {
    Entry e;
    e.activate();
    e.plugin->set_engine_runner(&recording_engine);
    SharedState& sh = *e.plugin->shared();
    sh.solo_mask = 1u << 2;
    // The limit is 1.5 x 48000 = 72000 samples. 140 blocks give 71680 and keep the solo; the 141st
    // brings 72192 and ends it.
    for (int i = 0; i < 140; ++i) e.block(512);  // 71680 samples <= 72000
    EXPECT_NE(sh.solo_mask.load(), 0u);
    e.block(512);
    EXPECT_EQ(sh.solo_mask.load(), 0u) << "72192 samples of a frozen frame counter";

    sh.solo_mask = 1u << 2;
    // 400 blocks are 204800 samples, over four seconds and well past the limit. The solo survives
    // because the frame counter moves before each block, so no stall builds up.
    for (int i = 0; i < 400; ++i) {
        sh.editor_frame_count.fetch_add(1);
        e.block(512);
    }
    EXPECT_NE(sh.solo_mask.load(), 0u) << "a drawing editor keeps its solo";
}

TEST(BlockEntry, AClosedEditorStopsLevelMatchAndThePitchHistories) {
    Entry e;
    e.activate();
    SharedState& sh = *e.plugin->shared();
    EditorWindowState& window = *e.plugin->params().fields.editor_state.state();
    // Sets what a closed editor has to clear. It runs before both blocks, so the first shows that
    // an open editor keeps these values and the second that a closed one loses them.
    const auto arm = [&] {
        sh.level_match.reference = 1.0f;
        for (const auto& h : sh.pitch_histories) h->active = 1;
    };

    window_state_set_open(window, true);
    arm();
    e.block(64);
    EXPECT_EQ(sh.take->editor_open.load(), 1);
    EXPECT_EQ(sh.level_match.reference.load(), 1.0f);
    for (const auto& h : sh.pitch_histories) EXPECT_EQ(h->active.load(), 1);

    window_state_set_open(window, false);
    arm();
    e.block(64);
    EXPECT_EQ(sh.take->editor_open.load(), 0);
    EXPECT_EQ(sh.level_match.reference.load(), 0.0f);
    for (const auto& h : sh.pitch_histories) EXPECT_EQ(h->active.load(), 0);
}

TEST(BlockEntry, MetersHistoryAnalysisAndLoudnessResetReachTheSharedState) {
    Entry e;
    e.set("thr", -30.0f);
    e.activate();
    SharedState& sh = *e.plugin->shared();
    sh.take->analysis_source = 1;
    for (int block = 0; block < 60; ++block) {
        // The buffers are refilled on each pass because the previous block left its output in
        // them. The left stays at 0.25 while the right changes sign from block to block.
        std::fill(e.left.begin(), e.left.end(), 0.25f);
        std::fill(e.right.begin(), e.right.end(), block % 2 ? 0.25f : -0.25f);
        e.block(256);
    }
    const std::uint64_t frames = sh.take->history_frames.load();
    // 60 x 256 = 15360 samples, and 15360 / 192 = 80 frames. The same 15360 lie between one
    // quarter second (12000) and two (24000), so the analysis below has updated exactly once.
    EXPECT_EQ(frames, 60u * 256 / 192) << "one frame per 192 samples at 48 kHz";
    EXPECT_GT(history_value(*sh.take, frame_at::INPUT, 0), 0.0f);
    EXPECT_EQ(sh.take->analysis_updates.load(), 1u) << "15360 samples: one quarter second";
    EXPECT_FLOAT_EQ(sh.input_peaks[0].load(), 0.25f);
    EXPECT_GT(sh.output_peaks[0].load(), 0.0f);
    EXPECT_GT(sh.lufs[1].load(), -70.0f);
    EXPECT_GT(sh.lufs[2].load(), -70.0f);
    EXPECT_EQ(sh.latency_samples.load(), static_cast<float>(latency_sum(*e.plugin->engine())));
    // 0.25 is about -12 dB, 18 dB over the threshold. The check asks only for more than 3 dB of
    // reduction, so it does not depend on the exact ratio or on how far the compressor has
    // settled.
    EXPECT_GT(sh.comp_gr.load(), 3.0f) << "-12 dB over a -30 dB threshold";
    EXPECT_GT(history_value(*sh.take, frame_at::COMP1_GR, 0), 3.0f);

    // The SMART de-esser's band centres and the SMOOTH regions' centres, lowest first.
    EXPECT_GE(sh.deess_centres[0].load(), 2000.0f);
    EXPECT_GT(sh.deess_centres[7].load(), sh.deess_centres[0].load());
    EXPECT_GT(sh.smooth_centres[0].load(), 0.0f);
    EXPECT_GT(sh.smooth_centres[19].load(), sh.smooth_centres[0].load());

    // The loudness meter's click: the integrated measurement starts over, the request is taken.
    sh.loudness_reset = 1;
    // The block after the click is too short to add to the count, so the integrated value reads
    // -70, the same floor that it had to exceed above.
    e.block(64);
    EXPECT_EQ(sh.loudness_reset.load(), 0);
    EXPECT_EQ(e.plugin->engine()->loudness.total_count, 0u);
    EXPECT_EQ(sh.lufs[2].load(), -70.0f);
}

// [SECTION] Non-finite samples

TEST(BlockEntry, NonFiniteEngineOutputIsSilencedAndTheEngineResetInPlace) {
    Entry e;
    e.activate();
    e.plugin->set_engine_runner(&recording_engine);
    // Kept to compare after the reset: the same address means that the engine was cleared where it
    // is and not built again on the audio thread.
    const auto lanes_before = e.plugin->engine()->aux.get();
    g_poison = true;
    {
        const test::AllocationCounter count;
        e.block(64);
        EXPECT_EQ(count.count(), 0u);
    }
    // Cleared before the checks, since a failing ASSERT leaves the test at once and the flag is
    // global: left on, it would spoil every later test that uses this runner.
    g_poison = false;
    for (std::size_t i = 0; i < 64; ++i) ASSERT_TRUE(std::isfinite(e.left[i]) && std::isfinite(e.right[i]));
    EXPECT_EQ(e.plugin->engine()->input_gain, 1.0f) << "the bad state was cleared";
    EXPECT_EQ(e.plugin->engine()->aux.get(), lanes_before) << "in the same memory";
}

TEST(BlockEntry, NonFiniteInputLeavesTheOutputFiniteAndRecovers) {
    Entry e;
    e.activate();
    for (std::uint32_t i = 0; i < 512; ++i) e.left[i] = e.right[i] = std::sin(0.05f * static_cast<float>(i));
    // One NaN on the left and one infinity on the right, at different samples, so both kinds of
    // bad value and both channels are covered in one block.
    e.left[10] = NaN;
    e.right[20] = std::numeric_limits<float>::infinity();
    e.block(512);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(e.left[i]) && std::isfinite(e.right[i])) << i;
    float peak = 0.0f;
    // With the default parameters the latency is 1833 samples, more than three blocks of 512
    // (1536) and less than four (2048). Clean input can therefore first be heard in the fourth
    // block, and the peak is taken from that one alone.
    for (int b = 0; b < 4; ++b) {
        for (std::uint32_t i = 0; i < 512; ++i)
            e.left[i] = e.right[i] = std::sin(0.05f * static_cast<float>(i));
        e.block(512);
    }
    for (std::size_t i = 0; i < 512; ++i) peak = std::max(peak, std::fabs(e.left[i]));
    EXPECT_GT(peak, 0.01f) << "sound comes back after a bad sample";
}

// [SECTION] MIDI

TEST(BlockEntry, MidiComesInBeforeTheSnapshotAndFeedbackGoesOutAfterTheEngine) {
    Entry e;
    e.activate();
    SharedState& sh = *e.plugin->shared();
    const auto out_index = static_cast<std::int32_t>(*find_param_index(e.list, "out"));
    // With a learn target set, the next controller that arrives is tied to that parameter:
    // controller 7 in the events below.
    sh.midi_links.learn_target = out_index;
    const std::array events{fw::Event{.kind = fw::EventKind::Midi, .midi = {0xB0, 7, 100}},
                            fw::Event{.kind = fw::EventKind::NoteOn, .channel = 0, .key = 60, .value = 1.0}};
    e.block(64, events);
    EXPECT_EQ(sh.midi_links.target[7].load(), out_index) << "learned";
    // Held notes are published as bits, key 60 as bit 60 of the first word.
    EXPECT_EQ(sh.live_notes[0].load(), std::uint64_t{1} << 60) << "held note published";

    // Twenty mapped controllers, all unsent: 16 messages, then the other 4.
    for (std::int32_t c = 0; c < 20; ++c) sh.midi_links.target[static_cast<std::size_t>(c)] = c;
    e.set("midifb", 1.0f);
    e.set("midiinst", 0.0f);  // no instant layout controllers on top
    // Masking the low four bits of the status byte counts control changes on any MIDI channel. The
    // events are cleared at the start of each block, so this counts one block's messages.
    const auto controls = [&] {
        return std::count_if(e.out.events().begin(), e.out.events().end(), [](const fw::Event& x) {
            return x.kind == fw::EventKind::Midi && (x.midi[0] & 0xF0) == 0xB0;
        });
    };
    e.block(64);
    EXPECT_EQ(controls(), 16);
    // Nothing has changed since the last block; the 20 - 16 = 4 messages over its limit were kept
    // and go out now.
    e.block(64);
    EXPECT_EQ(controls(), 4);
}

TEST(BlockEntry, TheArpeggiatorFeedsItsGateAndNoteToModulation) {
    // E4 held on the note input over a sung tone: routes from Arp Gate and Arp Note read the
    // sounding step (the note over the MIDI range), and silence once the arp is off.
    Entry e;
    e.set("arp_on", 1.0f);
    e.set("arpsrc", 0.0f);
    e.set("arpgat", 100.0f);
    e.activate();
    {
        auto cfg = e.plugin->params().fields.mod_cfg.write();
        for (const std::uint8_t src : {SRC_ARP_GATE, SRC_ARP_NOTE})
            cfg->routes.push_back({.target = "out", .src = src, .depth = 0.1f, .curve = {}});
        e.plugin->shared()->mod_generation.fetch_add(1);
    }
    const SharedState& sh = *e.plugin->shared();
    const std::array held{fw::Event{.kind = fw::EventKind::NoteOn, .channel = 0, .key = 64, .value = 0.8}};
    for (int b = 0; b < 40; ++b) {
        for (std::size_t i = 0; i < 512; ++i)
            e.left[i] = e.right[i] =
                0.25f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f *
                                 static_cast<float>(b * 512 + static_cast<int>(i)) / RATE);
        // Only the first block brings the note on, and no note off follows, so the key counts as
        // held through all 40 blocks.
        e.block(512, b == 0 ? std::span<const fw::Event>(held) : std::span<const fw::Event>{});
    }
    EXPECT_GT(sh.mod_source_values[SRC_ARP_GATE].load(), 0.3f);
    // The note is scaled over the MIDI range: key 64 gives 64 / 127 = 0.504.
    EXPECT_NEAR(sh.mod_source_values[SRC_ARP_NOTE].load(), 64.0f / 127.0f, 1e-3f);

    e.set("arp_on", 0.0f);
    for (int b = 0; b < 2; ++b) e.block(512);
    EXPECT_EQ(sh.mod_source_values[SRC_ARP_GATE].load(), 0.0f);
    EXPECT_EQ(sh.mod_source_values[SRC_ARP_NOTE].load(), 0.0f);
}

// [SECTION] Take playback and stems

TEST(BlockEntry, TakeEndingInsideABlockIsFollowedBySilenceAndStopsListening) {
    Entry e;
    e.activate();
    SharedState& sh = *e.plugin->shared();
    {
        // The scope lets go of the holder's lock before the block runs; while it is held the block
        // does not play the take.
        auto lock = sh.take_holder.lock.write();
        sh.take_holder.take = std::make_shared<const RenderedTake>(
            RenderedTake{.audio = {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f}, .sample_rate = 48000.0f});
    }
    // The audio is interleaved, so its six values are three stereo frames. Starting at frame 1,
    // the block plays frames 1 and 2 and then two of silence. The end at 100 lies beyond the
    // audio, so it is the audio's own length that stops the playback.
    sh.take_pos = 1;
    sh.take_end = 100;
    sh.take_listen = 1;
    e.block(4);
    EXPECT_EQ(e.left[0], 0.25f);
    EXPECT_EQ(e.right[0], -0.25f);
    EXPECT_EQ(e.left[1], 0.125f);
    EXPECT_EQ(e.right[1], -0.125f);
    EXPECT_EQ(e.left[2], 0.0f);
    EXPECT_EQ(e.right[3], 0.0f);
    EXPECT_EQ(sh.take_listen.load(), 0);
    // The position moves by the whole block, 1 + 4 = 5, although the audio ended at frame 3.
    EXPECT_EQ(sh.take_pos.load(), 5u);

    // Busy holder: no playback, the position stays.
    sh.take_listen = 1;
    sh.take_pos = 0;
    std::fill(e.left.begin(), e.left.end(), 0.25f);
    {
        // Holds the lock on the same thread that runs the block, so the block must skip the take
        // and not wait for the lock. Leaving position and listen flag alone lets the playback
        // start in a later block.
        auto lock = sh.take_holder.lock.write();
        e.block(4);
    }
    EXPECT_EQ(sh.take_pos.load(), 0u);
    EXPECT_EQ(sh.take_listen.load(), 1);
}

TEST(BlockEntry, StemOutputsHoldSilenceWhileTheEngineHasNoStems) {
    Entry e;
    e.activate();
    // Filled with 1.0 so that an output nobody writes to shows up as a failure.
    std::vector<std::vector<float>> stems(9, std::vector<float>(256, 1.0f));
    std::vector<std::array<float*, 2>> pointers;
    std::vector<fw::Buffer> outputs;
    // Both channels of an output point at the same vector, so the one loop below checks left and
    // right together.
    for (auto& s : stems) pointers.push_back({s.data(), s.data()});
    for (auto& p : pointers) outputs.push_back(fw::Buffer{p, 256});
    std::array<float*, 2> channels{e.left.data(), e.right.data()};
    fw::ProcessContext context{e.transport, {}, e.out, e.latency};
    e.plugin->process(fw::Buffer{channels, 256}, {.inputs = {}, .outputs = outputs}, context);
    for (const auto& s : stems)
        for (const float x : s) ASSERT_EQ(x, 0.0f);
    EXPECT_TRUE(e.plugin->engine()->stem_outputs_on);
}

TEST(BlockEntry, HarmonyVoicesSingIntoTheirOwnStemOutputs) {
    // Voice 3 alone, on a sung A, in blocks longer than the engine's chunk: its output pair
    // carries it, every other stem stays silent and is reported so (the host reads it constant).
    Entry e;
    e.set("t_on", 1.0f);
    e.set("h_on", 1.0f);
    for (int k = 1; k <= 7; ++k) e.set("hon_" + std::to_string(k), k == 3 ? 1.0f : 0.0f);
    e.set("hint_3", 7.0f);
    e.activate();
    constexpr std::uint32_t N = 3000;
    std::vector<float> left(N), right(N);
    // Each stem is one vector with the left channel in its first N samples and the right in the
    // other N, so one loop over 2 x N covers both.
    std::vector<std::vector<float>> stems(8, std::vector<float>(2 * N, 1.0f));
    std::vector<std::array<float*, 2>> pointers;
    std::vector<fw::Buffer> outputs;
    for (auto& s : stems) pointers.push_back({s.data(), s.data() + N});
    for (auto& p : pointers) outputs.push_back(fw::Buffer{p, N});
    std::array<float*, 2> channels{left.data(), right.data()};
    std::array<double, 8> peaks{};
    std::array<std::uint64_t, 8> silent{};
    double past_chunk = 0.0;  // voice 3 beyond the engine's first chunk of each block
    for (int b = 0; b < 12; ++b) {
        silent.fill(0);
        for (std::uint32_t i = 0; i < N; ++i) {
            const double t = static_cast<double>(b * N + i) / RATE;
            left[i] = right[i] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * t));
        }
        fw::ProcessContext context{e.transport, {}, e.out, e.latency};
        e.plugin->process(fw::Buffer{channels, N},
                          {.inputs = {}, .outputs = outputs, .silent_outputs = silent}, context);
        // The first six blocks, 18000 samples or 375 ms, are left out so that latency and the
        // start of the voice do not enter the checks.
        if (b < 6) continue;
        // Each entry is a mask with one bit per channel: 3 means that both channels are silent, 0
        // that neither is. Index 2 is voice 3.
        for (std::size_t k = 0; k < silent.size(); ++k)
            EXPECT_EQ(silent[k], k == 2 ? 0u : 3u) << "stem " << k;
        for (std::size_t k = 0; k < stems.size(); ++k)
            for (std::uint32_t i = 0; i < 2 * N; ++i)
                peaks[k] = std::max(peaks[k], std::fabs(static_cast<double>(stems[k][i])));
        // Counts from MAX_CHUNK to N within the left channel, the part of a block that an engine
        // run for the first chunk only would leave empty.
        for (std::uint32_t i = MAX_CHUNK; i < N; ++i)
            past_chunk = std::max(past_chunk, std::fabs(static_cast<double>(stems[2][i])));
    }
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        if (k == 2) {
            EXPECT_GT(peaks[k], 1e-3) << "Harmony 3";
            EXPECT_GT(past_chunk, 0.5 * peaks[k]) << "the second chunk of a block";
        } else {
            EXPECT_EQ(peaks[k], 0.0) << "stem " << k;
        }
    }
}

TEST(BlockEntry, ASleepingEngineWritesItsStemsSilent) {
    // A stem sounds, then the input falls to silence (below the sleep threshold, or digital) until
    // the engine sleeps: each sleeping block writes every stem +0 and reports it silent. The
    // arpeggiator's held chops play on into their stem without input while the mix at 0 % keeps
    // the main output silent, so the engine sleeps with that stem sounding.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string_view, float>> set;
        std::size_t stem;  // the output that sounds
        float quiet;       // the input's level once the voice stops
    };
    const std::vector<std::pair<std::string_view, float>> voice3{
        {"t_on", 1.0f},  {"h_on", 1.0f},  {"hon_1", 0.0f}, {"hon_2", 0.0f}, {"hon_3", 1.0f},
        {"hon_4", 0.0f}, {"hon_5", 0.0f}, {"hon_6", 0.0f}, {"hon_7", 0.0f}, {"hint_3", 7.0f}};
    const std::array cases{
        Case{"harmony voice, then below -100 dBFS", voice3, 2, 5e-6f},
        Case{"held arpeggiator chops, mix at 0 %",
             {{"arp_on", 1.0f}, {"arpeng", 1.0f}, {"mix", 0.0f}},
             7,
             0.0f},
    };
    constexpr std::uint32_t N = 512;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Entry e;
        for (const auto& [id, value] : c.set) e.set(id, value);
        e.activate();
        std::vector<float> left(N), right(N);
        std::vector<std::vector<float>> stems(8, std::vector<float>(2 * N));
        std::vector<std::array<float*, 2>> pointers;
        std::vector<fw::Buffer> outputs;
        for (auto& s : stems) pointers.push_back({s.data(), s.data() + N});
        for (auto& p : pointers) outputs.push_back(fw::Buffer{p, N});
        std::array<float*, 2> channels{left.data(), right.data()};
        std::array<std::uint64_t, 8> silent{};
        std::uint64_t sample = 0;
        double sung = 0.0;  // the sounding stem's peak before the engine sleeps
        const auto block = [&](bool sing) {
            silent.fill(0);
            // The stems start each block at 1.0 and the masks at 0, so both the zeros and the
            // silence report have to come from this very block.
            for (auto& s : stems) std::ranges::fill(s, 1.0f);
            for (std::uint32_t i = 0; i < N; ++i, ++sample) {
                const double t = static_cast<double>(sample) / RATE;
                const float tone = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * t));
                // The quiet input changes sign on every sample, so it carries no constant offset.
                // At level 5e-6 it is about -106 dBFS; at level 0 every second sample is a
                // negative zero.
                left[i] = right[i] = sing ? tone : (i % 2 == 0 ? c.quiet : -c.quiet);
            }
            fw::ProcessContext context{e.transport, {}, e.out, e.latency};
            e.plugin->process(fw::Buffer{channels, N},
                              {.inputs = {}, .outputs = outputs, .silent_outputs = silent}, context);
        };
        for (int b = 0; b < 200; ++b) block(true);
        int blocks = 0;
        // Runs until the engine falls asleep, but for at most 2000 blocks, about 21 seconds of
        // audio, so an engine that stays awake fails the check below and does not hang the test.
        while (!e.plugin->engine()->asleep && blocks < 2000) {
            block(false);
            // Measured only after the singing has stopped: the stem has to sound on over quiet
            // input, or there would be nothing for the sleeping engine to cut off.
            for (const float x : stems[c.stem]) sung = std::max(sung, std::fabs(static_cast<double>(x)));
            ++blocks;
        }
        ASSERT_GT(sung, 1e-3);
        ASSERT_TRUE(e.plugin->engine()->asleep);
        for (int b = 0; b < 8; ++b) {
            block(false);
            ASSERT_TRUE(e.plugin->engine()->asleep);
            for (std::size_t k = 0; k < stems.size(); ++k) {
                SCOPED_TRACE(fmt::format("stem {}, sleeping block {}", k, b));
                EXPECT_EQ(silent[k], 3u);
                // Compares bit patterns because -0.0 == 0.0 is true for floats; a negative zero
                // has its sign bit set and fails here.
                EXPECT_TRUE(std::ranges::all_of(
                    stems[k], [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; }));
            }
        }
    }
}

TEST(BlockEntry, BeforeActivationTheStemsAreZeroedAndTheMainBufferUntouched) {
    // No activate here: process has to cope with an instance that has no engine yet. The stem
    // starts at 1.0, so a zero in its last sample shows that the block was cleared to its end.
    Entry e;
    std::vector<float> stem(64, 1.0f);
    std::array<float*, 1> stem_channels{stem.data()};
    const std::array stems{fw::Buffer{stem_channels, 64}};
    std::array<float*, 2> channels{e.left.data(), e.right.data()};
    fw::ProcessContext context{e.transport, {}, e.out, e.latency};
    const auto status =
        e.plugin->process(fw::Buffer{channels, 64}, {.inputs = {}, .outputs = stems}, context);
    EXPECT_EQ(status.kind, fw::ProcessStatus::Kind::Normal);
    EXPECT_EQ(e.left[0], 0.25f);
    EXPECT_EQ(stem[63], 0.0f);
}

}  // namespace
}  // namespace keld
