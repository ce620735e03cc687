/*
 * Drives the CLAP adapter the way a host does, through the C function tables it exposes, and
 * checks what reaches the plug-in on one side and the host on the other. Instance ties a TestHost
 * to an adapter that owns a TestPlugin; its constructor runs init, and activate must follow before
 * any block is processed. A test sets switches on the plug-in, puts events into the host's input,
 * calls the adapter, then reads the pieces and counters the plug-in recorded and the events,
 * requests and log lines the host received.
 */
#include "framework/clap_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "framework/readings_extension.h"
#include "support/alloc_counter.h"
#include "test_host.h"

namespace {

using fw::EventKind;

// One call to the plug-in's process as it looked from inside. The adapter may cut a host block
// into several such pieces, and event times in here count from the start of the piece.
struct Piece {
    std::uint32_t frames = 0;
    float a = 0.0f;
    // Empty when the piece's transport carries no tempo, which keeps "no tempo" apart from a tempo
    // of zero.
    std::optional<double> tempo;
    // The full number of events, even when it exceeds the eight that the array below can hold.
    std::size_t event_count = 0;
    std::array<std::pair<EventKind, std::uint32_t>, 8> events{};
};

// A do-nothing editor. It exists so that create_editor can return something non-null, which is
// what makes the adapter offer the GUI extension.
class TestEditor final : public fw::Editor {
  public:
    std::uint32_t width() const noexcept override { return 300; }
    std::uint32_t height() const noexcept override { return 200; }
    bool set_scale(double) noexcept override { return false; }
    bool can_resize() const noexcept override { return false; }
    bool set_size(std::uint32_t, std::uint32_t) noexcept override { return false; }
    bool open(unsigned long) noexcept override { return true; }
    void close() noexcept override {}
    bool show() noexcept override { return true; }
    bool hide() noexcept override { return true; }
    std::uint32_t timer_period_ms() const noexcept override { return 0; }
    void on_timer() noexcept override {}
};

struct TestSetup {
    bool sample_accurate = false;
    bool with_editor = false;
    bool with_aux = false;   // one mono aux input and one mono aux output
    bool repeat_id = false;  // the parameter list names "a" twice
};

// Records what each piece sees; echoes note events to the output.
class TestPlugin final : public fw::Plugin {
  public:
    explicit TestPlugin(TestSetup setup) : setup_(setup) {}

    // Returns a span, which owns nothing, so both arrays are static and outlive the call.
    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override {
        static const std::array CONFIGS{fw::AudioPortConfig{.main_input = {"", 2}, .main_output = {"", 2}}};
        static const std::array AUX_CONFIGS{fw::AudioPortConfig{.main_input = {"", 2},
                                                                .main_output = {"", 2},
                                                                .aux_inputs = {{"Side", 1}},
                                                                .aux_outputs = {{"Send", 1}}}};
        // The aux layout is chosen per instance because its mono ports would otherwise have to be
        // supplied by each test that processes a block.
        if (setup_.with_aux) return AUX_CONFIGS;
        return CONFIGS;
    }
    fw::PluginOptions options() const noexcept override {
        return {.sample_accurate_automation = setup_.sample_accurate};
    }
    // The position in this list is the parameter index used elsewhere: "a" is index 0, both for
    // the changes pushed in process and for the editor's gestures. The third string comes back to
    // the host as the module path. The pointers refer to members, so the plug-in must not move.
    fw::ParamList param_list() override {
        return {{"a", &a, ""},
                {setup_.repeat_id ? "a" : "mode", &mode, "Group/Sub"},
                {"byp", &bypass, ""},
                {"hid", &hidden, ""}};
    }
    // Keeps the editor host even when no editor is returned, so that a test can make gestures
    // without an open window.
    std::unique_ptr<fw::Editor> create_editor(fw::EditorHost& host) override {
        editor_host = &host;
        return setup_.with_editor ? std::make_unique<TestEditor>() : nullptr;
    }
    // The settings and the latency are recorded before the failure switches are tested, so a
    // failing call leaves its traces too. Counting comes before comparing, hence 1 means the first
    // call, and 0 never matches.
    bool initialize(const fw::AudioLayout&, const fw::BufferConfig& config, fw::InitContext& init) override {
        last_config = config;
        init.set_latency(initial_latency);
        ++initializes;
        if (initializes == throw_at_initialize) throw std::runtime_error("initialize failed");
        return initializes != fail_at_initialize;
    }
    void reset() noexcept override { ++resets; }
    // Records the piece, produces output that tests can recognise, and raises the requests a test
    // has switched on. The audio outcome is simple on purpose: main samples are doubled, aux
    // outputs are filled with ones or zeros.
    fw::ProcessStatus process(const fw::Buffer& main, const fw::AuxBuffers& aux,
                              fw::ProcessContext& ctx) noexcept override {
        ++process_calls;
        // Sums absolute values, so that positive and negative samples cannot cancel out and pass
        // for silence.
        for (const fw::Buffer& in : aux.inputs)
            for (std::size_t c = 0; c < in.channel_count(); ++c)
                for (const float s : in.channel(c)) aux_in_sum += std::fabs(s);
        // Ones, or zeros reported silent in the pieces `silent_pieces` marks.
        const bool silent = static_cast<std::size_t>(process_calls) <= silent_pieces.size() &&
                            silent_pieces[static_cast<std::size_t>(process_calls) - 1];
        // Written even when silent, because the mask only describes the content; the samples
        // themselves must be zero as well.
        for (const fw::Buffer& out : aux.outputs)
            for (std::size_t c = 0; c < out.channel_count(); ++c)
                std::ranges::fill(out.channel(c), silent ? 0.0f : 1.0f);
        // Bit 0 stands for channel 0, and that is enough here since the aux output port is mono.
        if (silent)
            for (std::uint64_t& mask : aux.silent_outputs) mask |= 1;
        // Recording stops after 16 pieces while processing goes on. The fixed array keeps this
        // code free of allocation, which the steady-state test measures.
        if (piece_count < pieces.size()) {
            Piece& p = pieces[piece_count++];
            p.frames = main.frames;
            // The value in force when the plug-in is called. With sample-accurate cuts it already
            // includes a change at the piece's first sample; without them it includes changes due
            // later in the piece.
            p.a = a.value();
            p.tempo = ctx.transport.tempo;
            p.event_count = ctx.events.size();
            // Stores at most eight events, while event_count keeps the true number.
            for (std::size_t i = 0; i < std::min(ctx.events.size(), p.events.size()); ++i)
                p.events[i] = {ctx.events[i].kind, ctx.events[i].time};
        }
        // Only note-ons are echoed, with their piece-relative time unchanged. Turning that back
        // into block time is the adapter's work.
        for (const fw::Event& e : ctx.events)
            if (e.kind == EventKind::NoteOn) ctx.output.push(e);
        // Changes of its own, made after answering the input, as a plug-in's controls do.
        for (const std::uint32_t time : own_move_times)
            ctx.output.push(
                {.time = time, .kind = EventKind::ParamValue, .param_index = 0, .value = time / 100.0});
        // Doubling in place makes the number of passes visible: 0.5 comes out as 1.0 after one
        // pass, 0.5 if the plug-in was skipped and 2.0 if it ran twice.
        for (std::size_t c = 0; c < main.channel_count(); ++c)
            for (float& s : main.channel(c)) s *= 2.0f;
        // Reported on every call, changed or not, so the tests can check that the adapter acts on
        // changes alone.
        ctx.latency.report(process_latency);
        if (ask_main_thread) ctx.latency.request_main_thread();
        // The tail of 7 samples is what turns into PROCESS_TAIL for the host and into the 7 read
        // from the tail extension.
        return fw::ProcessStatus::tail_of(7);
    }
    void on_main_thread() noexcept override { ++main_thread_calls; }
    std::vector<std::uint8_t> save_state() override { return {1, 2, 3}; }
    // Notes the size before deciding, so a test can tell a refusal by the plug-in from a load that
    // never got this far. Acceptance depends on the length alone, not on the content.
    bool load_state(std::span<const std::uint8_t> bytes) override {
        last_load_size = bytes.size();
        return bytes.size() == accepted_state_size;
    }
    // Publishes one name. An empty optional is how an unknown name is told apart from a reading
    // that happens to be zero.
    std::optional<double> reading(std::string_view name) const noexcept override {
        if (name == "level") return -6.5;
        return std::nullopt;
    }

    // The range 0 to 1 makes plain and normalised values equal, so the tests can use one number
    // for both.
    fw::FloatParam a{{.name = "A", .range = fw::FloatRange::linear(0, 1)}};
    // A range that starts below zero shows whether integers reach the host as plain values:
    // normalised ones would appear as 0 to 1.
    fw::IntParam mode{
        {.name = "Mode", .default_value = 1, .range = {-2, 5}, .flags = fw::PARAM_NOT_AUTOMATABLE}};
    fw::BoolParam bypass{{.name = "Bypass", .flags = fw::PARAM_BYPASS}};
    // Strongly skewed, so its plain and normalised values differ widely. Only at the ends is the
    // mapping obvious, and the text checks therefore use 1.0, which is 20000.
    fw::FloatParam hidden{{.name = "Hidden",
                           .range = fw::FloatRange::skewed(20, 20000, 0.25f),
                           .unit = " Hz",
                           .flags = fw::PARAM_HIDDEN}};
    std::array<Piece, 16> pieces{};
    std::size_t piece_count = 0;
    fw::BufferConfig last_config;
    fw::EditorHost* editor_host = nullptr;
    std::uint32_t initial_latency = 0, process_latency = 0;
    int initializes = 0, resets = 0, process_calls = 0, main_thread_calls = 0;
    bool ask_main_thread = false;
    std::vector<std::uint32_t> own_move_times;
    int fail_at_initialize = 0, throw_at_initialize = 0;  // which call fails (1 = the first); 0: none
    float aux_in_sum = 0.0f;
    // Entry 0 belongs to the first call. Calls beyond the end count as not silent, so an empty
    // vector means ones throughout.
    std::vector<bool> silent_pieces;  // by process call
    // Three matches what save_state returns, so a saved state loads back by default.
    std::size_t accepted_state_size = 3, last_load_size = 0;

  private:
    TestSetup setup_;
};

// A live adapter with its host, from init to destroy. The plug-in is owned by the adapter, and the
// raw pointer kept here is valid only until destroy.
struct Instance {
    explicit Instance(bool sample_accurate, bool with_editor = false)
        : Instance(TestSetup{.sample_accurate = sample_accurate, .with_editor = with_editor}) {}
    explicit Instance(TestSetup setup) {
        auto owned = std::make_unique<TestPlugin>(setup);
        // Taken before the move on the next line, after which owned is empty.
        plugin = owned.get();
        clap = fw::clap_adapter_create(host.host(), &descriptor->clap, std::move(owned));
        // EXPECT, because a fatal ASSERT returns a value expression and cannot be used in a
        // constructor.
        EXPECT_TRUE(clap->init(clap));
    }
    // Runs before the members are destroyed, so the host is still alive while the adapter shuts
    // down.
    ~Instance() { clap->destroy(clap); }
    template <typename T>
    const T* ext(const char* id) const {
        // get_extension returns an untyped pointer, so the caller must name the struct that
        // belongs to the id; nothing checks the pair. Null means that the extension is not
        // offered.
        return static_cast<const T*>(clap->get_extension(clap, id));
    }
    // Allows blocks of 1 to max_frames at 48 kHz. A fatal failure here leaves only this function,
    // and the test itself carries on.
    void activate(std::uint32_t max_frames = 256) {
        ASSERT_TRUE(clap->activate(clap, 48000.0, 1, max_frames));
        ASSERT_TRUE(clap->start_processing(clap));
    }

    // Shared by all instances and alive until the program ends, so the address handed to each
    // adapter outlives it.
    inline static const std::unique_ptr<fw::OwnedDescriptor> descriptor =
        fw::make_owned_descriptor({.id = "test.plugin", .name = "Test", .features = {"audio-effect"}});
    test::TestHost host;
    TestPlugin* plugin = nullptr;
    const clap::clap_plugin* clap = nullptr;
};

const clap::clap_id A_ID = fw::param_clap_id("a");

// One block of 64 frames with a parameter change at 10 and 40, a note at 20 and a transport
// event at 50: sample-accurate mode cuts at every change, the default only at the transport.
TEST(ClapAdapter, EventsArriveInSampleOrderAndSplitAsConfigured) {
    struct Want {
        std::uint32_t frames;
        float a;
        std::vector<std::pair<EventKind, std::uint32_t>> events;
    };
    struct Case {
        std::string_view name;
        bool sample_accurate;
        std::vector<Want> pieces;
    };
    // Cuts at 10, 40 and 50 give 10 + 30 + 10 + 14 = 64 frames, and the note at block time 20 is
    // seen at 20 - 10 = 10 in the second piece. With the transport cut alone it is 50 + 14, times
    // stay as they were, and the last change, 0.75, holds from the start.
    const std::array cases{
        Case{"sample accurate",
             true,
             {{10, 0.0f, {}},
              {30, 0.25f, {{EventKind::ParamValue, 0}, {EventKind::NoteOn, 10}}},
              {10, 0.75f, {{EventKind::ParamValue, 0}}},
              {14, 0.75f, {}}}},
        Case{
            "transport only",
            false,
            {{50, 0.75f, {{EventKind::ParamValue, 10}, {EventKind::NoteOn, 20}, {EventKind::ParamValue, 40}}},
             {14, 0.75f, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instance inst{c.sample_accurate};
        inst.activate();
        const auto p1 = test::param_event(10, A_ID, 0.25);
        const auto note = test::note_event(20, clap::EVENT_NOTE_ON, 60);
        const auto p2 = test::param_event(40, A_ID, 0.75);
        const auto transport = test::transport_event(50, 90.0);
        inst.host.input = {&p1.header, &note.header, &p2.header, &transport.header};
        test::StereoBlock block{64};
        const auto process = block.process(inst.host);
        EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_TAIL);

        // Fatal, because the loop below indexes both lists by the same count.
        ASSERT_EQ(inst.plugin->piece_count, c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const Piece& got = inst.plugin->pieces[i];
            EXPECT_EQ(got.frames, c.pieces[i].frames);
            EXPECT_FLOAT_EQ(got.a, c.pieces[i].a);
            ASSERT_EQ(got.event_count, c.pieces[i].events.size());
            for (std::size_t e = 0; e < got.event_count; ++e) EXPECT_EQ(got.events[e], c.pieces[i].events[e]);
        }
        // Only the last piece is checked, since it is the one that starts at the transport event.
        EXPECT_EQ(inst.plugin->pieces[c.pieces.size() - 1].tempo, 90.0);
        // The echoed note leaves at its block time.
        ASSERT_EQ(inst.host.out_events().size(), 1u);
        // In sample-accurate mode the plug-in pushed the note at 10 in a piece that starts at 10,
        // so the adapter must add the two. In the other mode the piece starts at 0 and 20 passes
        // unchanged.
        EXPECT_EQ(inst.host.out_events()[0].time, 20u);
        EXPECT_EQ(inst.host.out_events()[0].key, 60);
    }
}

// The plug-in answers notes at 20 and 30 first, then pushes changes of its own at 30, 0 and 20:
// the host receives them in sample order, equal times in the order they were pushed.
TEST(ClapAdapter, OutputEventsLeaveInSampleOrder) {
    Instance inst{false};
    inst.activate();
    // Deliberately out of order. The values follow from the times, time / 100, so each change can
    // be recognised on its way out.
    inst.plugin->own_move_times = {30, 0, 20};
    const auto n1 = test::note_event(20, clap::EVENT_NOTE_ON, 60);
    const auto n2 = test::note_event(30, clap::EVENT_NOTE_ON, 62);
    inst.host.input = {&n1.header, &n2.header};
    test::StereoBlock block{64};
    const auto process = block.process(inst.host);
    inst.clap->process(inst.clap, &process);
    const auto out = inst.host.out_events();
    struct Want {
        std::uint16_t type;
        std::uint32_t time;
        double value;
    };
    // Pushed as note 20, note 30, change 30, change 0, change 20. Sorting by time while keeping
    // ties in push order puts each note ahead of the change at the same sample; an unstable sort
    // could swap them.
    const std::array want{Want{clap::EVENT_PARAM_VALUE, 0, 0.0}, Want{clap::EVENT_NOTE_ON, 20, 0.0},
                          Want{clap::EVENT_PARAM_VALUE, 20, 0.2}, Want{clap::EVENT_NOTE_ON, 30, 0.0},
                          Want{clap::EVENT_PARAM_VALUE, 30, 0.3}};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].type, want[i].type);
        EXPECT_EQ(out[i].time, want[i].time);
        // The value given for notes in the table is only a filler, so it is compared for parameter
        // changes alone.
        if (want[i].type == clap::EVENT_PARAM_VALUE) {
            EXPECT_DOUBLE_EQ(out[i].value, want[i].value);
        }
    }
}

// With a maximum of 32, a block of 80 frames becomes 32 + 32 + 16. The last sample is checked
// because it lies in the final, shorter piece.
TEST(ClapAdapter, BlocksLongerThanTheMaximumAreCut) {
    Instance inst{false};
    inst.activate(32);
    test::StereoBlock block{80};
    // Only the left channel gets a signal, so a mix-up of channels would show as a non-zero right
    // output.
    block.in_data[0].assign(80, 0.5f);
    const auto process = block.process(inst.host);
    inst.clap->process(inst.clap, &process);
    ASSERT_EQ(inst.plugin->piece_count, 3u);
    EXPECT_EQ(inst.plugin->pieces[2].frames, 16u);
    EXPECT_EQ(block.out_data[0][79], 1.0f);  // input copied to the output, then processed in place
    EXPECT_EQ(block.out_data[1][79], 0.0f);
}

// Counts heap allocations across 100 blocks in both splitting modes, with input events, echoed
// notes and unsorted output, so that the sorting is measured too.
TEST(ClapAdapter, SteadyStateProcessingAllocatesNothing) {
    for (const bool sample_accurate : {false, true}) {
        Instance inst{sample_accurate};
        inst.activate();
        inst.plugin->own_move_times = {9, 0, 5};  // sorted on their way out
        const auto p1 = test::param_event(3, A_ID, 0.3);
        const auto note = test::note_event(5, clap::EVENT_NOTE_ON, 64);
        const auto transport = test::transport_event(100, 128.0);
        inst.host.input = {&p1.header, &note.header, &transport.header};
        test::StereoBlock block{256};
        const auto process = block.process(inst.host);
        // Runs outside the count, so that one-time work on the first block is not held against the
        // steady state.
        inst.clap->process(inst.clap, &process);  // warm-up
        test::AllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            // Both records start afresh each round. Without that the plug-in would stop storing
            // pieces after 16 and the later rounds would exercise less code.
            inst.host.recorded_count = 0;
            inst.plugin->piece_count = 0;
            inst.clap->process(inst.clap, &process);
        }
        EXPECT_EQ(counter.count(), 0u) << "sample accurate: " << sample_accurate;
    }
}

TEST(ClapAdapter, ParamsAsTheHostSeesThem) {
    Instance inst{false};
    const auto* params = inst.ext<clap::clap_plugin_params>(clap::EXT_PARAMS);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(inst.clap), 4u);
    clap::clap_param_info info{};
    ASSERT_TRUE(params->get_info(inst.clap, 1, &info));
    EXPECT_EQ(info.id, fw::param_clap_id("mode"));
    EXPECT_STREQ(info.name, "Mode");
    EXPECT_STREQ(info.module, "Group/Sub");
    EXPECT_EQ(info.min_value, -2.0);
    EXPECT_EQ(info.max_value, 5.0);
    EXPECT_EQ(info.default_value, 1.0);
    // Compared for equality, not tested bit by bit, so an unexpected extra flag fails as well.
    EXPECT_EQ(info.flags, clap::PARAM_IS_STEPPED);  // not automatable, never modulatable
    ASSERT_TRUE(params->get_info(inst.clap, 2, &info));
    EXPECT_EQ(info.flags, clap::PARAM_IS_STEPPED | clap::PARAM_IS_AUTOMATABLE | clap::PARAM_IS_BYPASS);
    ASSERT_TRUE(params->get_info(inst.clap, 3, &info));
    EXPECT_EQ(info.flags, clap::PARAM_IS_AUTOMATABLE | clap::PARAM_IS_HIDDEN);
    EXPECT_EQ(info.min_value, 0.0);  // floats travel normalised
    EXPECT_EQ(info.max_value, 1.0);
    // Four parameters take the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_FALSE(params->get_info(inst.clap, 4, &info));

    const clap::clap_id hid = fw::param_clap_id("hid");
    std::array<char, 64> text{};
    ASSERT_TRUE(params->value_to_text(inst.clap, hid, 1.0, text.data(), text.size()));
    EXPECT_STREQ(text.data(), "20000 Hz");
    double value = 0;
    ASSERT_TRUE(params->text_to_value(inst.clap, hid, "20000 Hz", &value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(params->text_to_value(inst.clap, hid, "loud", &value));
    EXPECT_FALSE(params->text_to_value(inst.clap, 12345, "1", &value));
    std::array<char, 4> small{};
    // Four bytes hold three characters and the terminator, so "20000 Hz" is cut to "200". A short
    // buffer still counts as success.
    ASSERT_TRUE(params->value_to_text(inst.clap, hid, 1.0, small.data(), small.size()));
    EXPECT_STREQ(small.data(), "200");

    // flush applies values outside process; ints travel as plain values.
    const auto set_mode = test::param_event(0, fw::param_clap_id("mode"), 4.0);
    inst.host.input = {&set_mode.header};
    params->flush(inst.clap, inst.host.in(), inst.host.out());
    EXPECT_EQ(inst.plugin->mode.value(), 4);
    ASSERT_TRUE(params->get_value(inst.clap, fw::param_clap_id("mode"), &value));
    EXPECT_EQ(value, 4.0);
}

TEST(ClapAdapter, EditorGesturesReachTheHostAndGuiIsOfferedOnlyWithAnEditor) {
    // The temporary instance lives until the end of this statement, so the pointer is compared
    // while the adapter still exists.
    EXPECT_EQ(Instance{false}.ext<clap::clap_plugin_gui>(clap::EXT_GUI), nullptr);
    Instance inst{false, true};
    const auto* gui = inst.ext<clap::clap_plugin_gui>(clap::EXT_GUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->is_api_supported(inst.clap, clap::WINDOW_API_X11, false));
    // The last argument asks for a floating window, which is refused even for X11; only embedding
    // is supported.
    EXPECT_FALSE(gui->is_api_supported(inst.clap, clap::WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(inst.clap, clap::WINDOW_API_WAYLAND, false));
    // This host has neither timer-support nor posix-fd-support: the editor could never draw.
    EXPECT_FALSE(gui->create(inst.clap, clap::WINDOW_API_X11, false));
    // Set by create_editor, which the adapter has called by now although gui->create was refused.
    // Gestures do not depend on an open window.
    fw::EditorHost& editor = *inst.plugin->editor_host;
    editor.begin_gesture(0);
    editor.set_parameter(0, 0.5f);
    editor.end_gesture(0);
    EXPECT_EQ(inst.plugin->a.value(), 0.5f);
    // Beginning, changing and ending each ask for a flush. The plug-in's own value changed at
    // once; the host learns of it only when it flushes.
    EXPECT_EQ(inst.host.flush_requests, 3);
    const auto* params = inst.ext<clap::clap_plugin_params>(clap::EXT_PARAMS);
    inst.host.input.clear();
    params->flush(inst.clap, inst.host.in(), inst.host.out());
    const auto out = inst.host.out_events();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, clap::EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out[1].type, clap::EVENT_PARAM_VALUE);
    EXPECT_EQ(out[1].value, 0.5);
    EXPECT_EQ(out[2].type, clap::EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(out[2].param_id, A_ID);
}

// The latency asked for in process reaches the host on the main thread: a restart while
// active, then clap_host_latency.changed during the next activation.
TEST(ClapAdapter, LatencyChangeReachesTheHost) {
    Instance inst{false};
    inst.plugin->initial_latency = 5;
    inst.activate();
    // The first activation brings a latency of 5, which counts as a change the host must hear
    // about.
    EXPECT_EQ(inst.host.latency_changes, 1);
    const auto* latency = inst.ext<clap::clap_plugin_latency>(clap::EXT_LATENCY);
    EXPECT_EQ(latency->get(inst.clap), 5u);

    inst.plugin->process_latency = 9;
    test::StereoBlock block{16};
    const auto process = block.process(inst.host);
    inst.clap->process(inst.clap, &process);
    inst.clap->process(inst.clap, &process);
    EXPECT_EQ(inst.host.callbacks, 1);  // requested once per change
    // Stands for the host answering the callback request. Only here, on the main thread, may the
    // restart be asked for.
    inst.clap->on_main_thread(inst.clap);
    EXPECT_EQ(inst.host.restarts, 1);
    EXPECT_EQ(inst.ext<clap::clap_plugin_tail>(clap::EXT_TAIL)->get(inst.clap), 7u);
    // Two blocks returned the same tail of 7, and only the first was a change.
    EXPECT_EQ(inst.host.tail_changes, 1);

    inst.clap->deactivate(inst.clap);
    // The plug-in states its latency anew in initialize, so it has to give the new value there for
    // the activation to announce it.
    inst.plugin->initial_latency = 9;
    inst.activate();
    EXPECT_EQ(inst.host.latency_changes, 2);
    EXPECT_EQ(latency->get(inst.clap), 9u);
}

// A main-thread call asked for in process reaches the plug-in through the host's callback, once.
TEST(ClapAdapter, MainThreadCallAskedForInProcessReachesThePlugin) {
    Instance inst{false};
    inst.activate();
    test::StereoBlock block{16};
    const auto process = block.process(inst.host);
    inst.clap->process(inst.clap, &process);
    inst.clap->on_main_thread(inst.clap);
    // The latency stays at 0 on both sides and no call was requested, so the host's callback finds
    // nothing to pass on.
    EXPECT_EQ(inst.plugin->main_thread_calls, 0) << "nothing asked";

    inst.plugin->ask_main_thread = true;
    inst.clap->process(inst.clap, &process);
    EXPECT_EQ(inst.host.callbacks, 1);
    inst.clap->on_main_thread(inst.clap);
    // The second call checks that the request is used up by the first.
    inst.clap->on_main_thread(inst.clap);
    EXPECT_EQ(inst.plugin->main_thread_calls, 1);
    EXPECT_EQ(inst.host.restarts, 0) << "no latency change to tell";
}

// A host asks for readings by name through the readings extension; a name the plug-in does not
// publish, or none, gives false and leaves the value alone.
TEST(ClapAdapter, ReadingsReachTheHostByName) {
    Instance inst{false};
    const auto* readings = inst.ext<fw::plugin_readings>(fw::EXT_READINGS);
    ASSERT_NE(readings, nullptr);
    double value = 1.0;
    EXPECT_TRUE(readings->get(inst.clap, "level", &value));
    EXPECT_EQ(value, -6.5);
    // Put back to a value that no reading returns, so the last check can tell "left alone" from
    // "overwritten".
    value = 1.0;
    EXPECT_FALSE(readings->get(inst.clap, "levels", &value));
    EXPECT_FALSE(readings->get(inst.clap, nullptr, &value));
    EXPECT_EQ(value, 1.0);
}

// The plug-in sees the render mode only at activation: a change while active is accepted
// together with a restart request, a change to the mode in force or while inactive needs none.
TEST(ClapAdapter, RenderModeChangeWhileActiveAsksForTheRestartThatAppliesIt) {
    Instance inst{false};
    const auto* render = inst.ext<clap::clap_plugin_render>(clap::EXT_RENDER);
    // Not one of the two render modes, which are 0 and 1, so it is refused.
    EXPECT_FALSE(render->set(inst.clap, 7));
    ASSERT_TRUE(render->set(inst.clap, clap::RENDER_OFFLINE));
    inst.activate();
    EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Offline);

    struct Step {
        const char* name;
        clap::clap_plugin_render_mode mode;
        int restarts;  // total after the call
    };
    // Restart counts accumulate. Each mode is compared with the one from the activation, which
    // stays Offline: the same gives 0, a different one 1, going back adds nothing, and asking
    // again for the different one makes 2.
    constexpr std::array steps{
        Step{"the mode in force", clap::RENDER_OFFLINE, 0},
        Step{"a new mode", clap::RENDER_REALTIME, 1},
        Step{"back to the mode in force", clap::RENDER_OFFLINE, 1},
        Step{"the new mode again", clap::RENDER_REALTIME, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(render->set(inst.clap, step.mode));
        EXPECT_EQ(inst.host.restarts, step.restarts);
        // The plug-in must not see any of these changes while active; its configuration moves only
        // through initialize.
        EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Offline);
    }
    EXPECT_EQ(inst.plugin->initializes, 1);

    // The host's restart applies the last mode asked for.
    inst.clap->deactivate(inst.clap);
    inst.activate();
    EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Realtime);
    // The activation itself asks for nothing more; the count is still that of the steps above.
    EXPECT_EQ(inst.host.restarts, 2);
}

TEST(ClapAdapter, RenderModeIsSeenAtTheNextActivationAndStateLoadReinitialises) {
    Instance inst{false};
    inst.activate();
    const auto* render = inst.ext<clap::clap_plugin_render>(clap::EXT_RENDER);
    ASSERT_TRUE(render->set(inst.clap, clap::RENDER_OFFLINE));
    EXPECT_EQ(inst.host.restarts, 1);
    EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Realtime);

    const auto* state = inst.ext<clap::clap_plugin_state>(clap::EXT_STATE);
    test::ByteStreams streams;
    const auto out = streams.ostream();
    ASSERT_TRUE(state->save(inst.clap, &out));
    EXPECT_EQ(streams.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    const auto in = streams.istream();
    ASSERT_TRUE(state->load(inst.clap, &in));
    EXPECT_EQ(inst.plugin->initializes, 2);  // active: initialize and reset again
    // One reset from the activation and one from the reload, in step with the two initialize
    // calls.
    EXPECT_EQ(inst.plugin->resets, 2);
    EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Realtime);  // the activation's config
    EXPECT_EQ(inst.host.rescans, 1);
    // Four bytes instead of three, which load_state refuses by length.
    streams.bytes.push_back(4);
    const auto longer = streams.istream();
    EXPECT_FALSE(state->load(inst.clap, &longer));

    inst.clap->deactivate(inst.clap);
    inst.activate();
    // The mode asked for at the start was kept through the state load and takes effect now.
    EXPECT_EQ(inst.plugin->last_config.process_mode, fw::ProcessMode::Offline);
}

// A host stream of `size` zero bytes, handed over as fast as the reader asks.
struct ZeroStream {
    std::uint64_t size = 0, given = 0;
    clap::clap_istream istream() {
        // A lambda without captures converts to the plain function pointer that the C struct
        // wants; the object travels in ctx instead. It must therefore outlive the stream and stay
        // at the same address.
        return {this, [](const clap::clap_istream* s, void* data, std::uint64_t asked) -> std::int64_t {
                    auto& self = *static_cast<ZeroStream*>(s->ctx);
                    // given never passes size, so the subtraction cannot wrap. Once all bytes are
                    // handed out n is 0, which tells the reader that the stream has ended.
                    const std::uint64_t n = std::min(asked, self.size - self.given);
                    std::memset(data, 0, n);
                    self.given += n;
                    return static_cast<std::int64_t>(n);
                }};
    }
};

// A stream longer than the cap is refused before the plug-in sees any of it, so the state in
// force stays; one of exactly the cap reaches the plug-in whole.
TEST(ClapAdapter, StateStreamsBeyondTheCapAreRefused) {
    Instance inst{false};
    // Makes the plug-in accept exactly the cap, so a refusal of the longer stream cannot be put
    // down to an unrelated length check at 3 bytes.
    inst.plugin->accepted_state_size = fw::MAX_STATE_BYTES;
    const auto* state = inst.ext<clap::clap_plugin_state>(clap::EXT_STATE);
    ZeroStream over{.size = fw::MAX_STATE_BYTES + 1};
    const auto too_long = over.istream();
    EXPECT_FALSE(state->load(inst.clap, &too_long));
    // Still the initial 0, so load_state was not called.
    EXPECT_EQ(inst.plugin->last_load_size, 0u);
    EXPECT_EQ(inst.host.rescans, 0);

    ZeroStream full{.size = fw::MAX_STATE_BYTES};
    const auto at_cap = full.istream();
    EXPECT_TRUE(state->load(inst.clap, &at_cap));
    EXPECT_EQ(inst.plugin->last_load_size, fw::MAX_STATE_BYTES);
}

// A state load whose re-run initialize fails leaves the new state in but the instance
// unprepared: load reports failure, the host is asked to restart, and blocks stay silent
// until the next activation prepares it again.
TEST(ClapAdapter, FailedReinitialiseAfterStateLoadSilencesUntilRestart) {
    Instance inst{false};
    inst.activate();
    // The first initialize belongs to the activation above, the second to the state load.
    inst.plugin->fail_at_initialize = 2;
    const auto* state = inst.ext<clap::clap_plugin_state>(clap::EXT_STATE);
    test::ByteStreams streams;
    streams.bytes = {1, 2, 3};
    const auto in = streams.istream();
    EXPECT_FALSE(state->load(inst.clap, &in));
    EXPECT_EQ(inst.host.restarts, 1);
    EXPECT_EQ(inst.host.rescans, 1);  // the values did change

    test::StereoBlock block{16};
    std::ranges::fill(block.in_data[0], 0.5f);
    // The output starts out non-zero, so the silence found below must have been written by the
    // adapter.
    std::ranges::fill(block.out_data[1], 0.5f);
    const auto process = block.process(inst.host);
    EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_SLEEP);
    EXPECT_EQ(inst.plugin->process_calls, 0);
    for (const auto& channel : block.out_data)
        EXPECT_TRUE(std::ranges::all_of(channel, [](float s) { return s == 0.0f; }));

    inst.clap->deactivate(inst.clap);
    inst.activate();
    // This is the third initialize, which no longer matches the switch and succeeds, so sound
    // returns: 0.5 doubled is 1.0.
    EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_TAIL);
    EXPECT_EQ(inst.plugin->process_calls, 1);
    EXPECT_EQ(block.out_data[0][0], 1.0f);
}

// An exception from the plug-in is a failed call, not a dead instance: the next activation
// and the next state load work.
TEST(ClapAdapter, ThrowingInitializeFailsOnlyThatCall) {
    Instance inst{false};
    inst.plugin->throw_at_initialize = 1;
    // The exception must be turned into false inside the adapter, since the caller on the other
    // side of this function pointer is C.
    EXPECT_FALSE(inst.clap->activate(inst.clap, 48000.0, 1, 256));
    inst.activate();
    test::StereoBlock block{16};
    std::ranges::fill(block.in_data[0], 0.5f);
    const auto process = block.process(inst.host);
    EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_TAIL);
    EXPECT_EQ(block.out_data[0][0], 1.0f);

    // Throwing during the re-run after a state load: reported, silent, restart asked for.
    inst.plugin->throw_at_initialize = inst.plugin->initializes + 1;
    const auto* state = inst.ext<clap::clap_plugin_state>(clap::EXT_STATE);
    test::ByteStreams streams;
    streams.bytes = {1, 2, 3};
    const auto in = streams.istream();
    EXPECT_FALSE(state->load(inst.clap, &in));
    EXPECT_EQ(inst.host.restarts, 1);
    const auto again = streams.istream();
    // The fourth initialize succeeds: calls 1 and 3 threw, 2 and 4 did not. Processing resumes
    // without a new activation, because the load itself prepared the instance again.
    EXPECT_TRUE(state->load(inst.clap, &again));  // the instance is not locked out
    EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_TAIL);
    EXPECT_EQ(block.out_data[0][0], 1.0f);
}

// A host may hand an aux port without memory for some channels: the plug-in still gets a
// pointer for every channel, reading silence and writing where nobody listens.
TEST(ClapAdapter, AuxChannelsWithoutMemoryReadSilence) {
    Instance inst{TestSetup{.with_aux = true}};
    inst.activate(32);
    test::StereoBlock block{32};
    std::array<float*, 1> no_memory{nullptr};
    // The port has one channel and a valid pointer array, but the entry for that channel is null.
    // The main port in front of it keeps its real memory.
    std::array<clap::clap_audio_buffer, 2> ins{block.in_buffer, {no_memory.data(), nullptr, 1, 0, 0}};
    std::array<clap::clap_audio_buffer, 2> outs{block.out_buffer, {no_memory.data(), nullptr, 1, 0, 0}};
    clap::clap_process process = block.process(inst.host);
    process.audio_inputs = ins.data();
    process.audio_inputs_count = 2;
    process.audio_outputs = outs.data();
    process.audio_outputs_count = 2;
    // One block would not be enough: the ones written to the output in the first call could show
    // up as input only in the second. If both shared memory, the sum would be 32 instead of 0.
    for (int i = 0; i < 2; ++i)  // the plug-in's writes to the output scratch never reach the input
        EXPECT_EQ(inst.clap->process(inst.clap, &process), clap::PROCESS_TAIL);
    EXPECT_EQ(inst.plugin->process_calls, 2);
    EXPECT_EQ(inst.plugin->aux_in_sum, 0.0f);
}

// An aux channel the plug-in reports silent in every piece of a block reaches the host as
// constant; silent in only some pieces, or written, it does not.
TEST(ClapAdapter, AuxOutputsSilentInEveryPieceAreConstant) {
    struct Case {
        const char* name;
        std::vector<bool> silent;  // the block's two pieces
        std::uint64_t want;
    };
    // The adapter has to combine the pieces with AND: 1 and 1 give 1, while a single piece with
    // sound clears the bit, whether it comes first or last.
    const std::array cases{Case{"silent throughout", {true, true}, 1}, Case{"sound first", {false, true}, 0},
                           Case{"sound last", {true, false}, 0}, Case{"sound", {false, false}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance inst{TestSetup{.with_aux = true}};
        inst.activate(64);
        inst.plugin->silent_pieces = c.silent;
        const auto transport = test::transport_event(32, 90.0);  // cuts the block in two
        inst.host.input = {&transport.header};
        test::StereoBlock block{64};
        std::vector<float> send(64, 0.5f), side(64);
        std::array<float*, 1> send_ptr{send.data()}, side_ptr{side.data()};
        std::array<clap::clap_audio_buffer, 2> ins{block.in_buffer, {side_ptr.data(), nullptr, 1, 0, 0}};
        // The mask starts with all bits set, so the cases that want 0 pass only if the adapter
        // overwrites what the host left there.
        std::array<clap::clap_audio_buffer, 2> outs{block.out_buffer,
                                                    {send_ptr.data(), nullptr, 1, 0, ~0ull}};
        clap::clap_process process = block.process(inst.host);
        process.audio_inputs = ins.data();
        process.audio_inputs_count = 2;
        process.audio_outputs = outs.data();
        process.audio_outputs_count = 2;
        inst.clap->process(inst.clap, &process);
        // Two calls are what line up the two flags of each case with the pieces; any other split
        // would make the mask meaningless.
        ASSERT_EQ(inst.plugin->process_calls, 2);
        EXPECT_EQ(outs[1].constant_mask, c.want);
    }
}

// A parameter list with a repeated id still loads, but the host's log hears of it.
TEST(ClapAdapter, RepeatedParameterIdsAreLogged) {
    Instance clean{false};
    EXPECT_TRUE(clean.host.log_lines.empty());
    // The second parameter takes the id "a" as well. Init still has to succeed, which the
    // constructor checks.
    Instance inst{TestSetup{.repeat_id = true}};
    // Exactly one line for one repeated id, and fatal, because the entry is read right below.
    ASSERT_EQ(inst.host.log_lines.size(), 1u);
    EXPECT_EQ(inst.host.log_lines[0].first, clap::LOG_ERROR);
    EXPECT_NE(inst.host.log_lines[0].second.find("\"a\" appears twice"), std::string::npos)
        << inst.host.log_lines[0].second;
}

}  // namespace
