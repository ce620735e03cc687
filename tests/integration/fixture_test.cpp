// The fixture plug-in through the CLAP boundary, driven by the test host as a host would:
// lifecycle, sample-accurate automation, state round trips, refused state, no allocation on
// the audio thread, and latency.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "support/alloc_counter.h"
#include "support/host_session.h"

namespace {

using namespace testhost;
using test::expect_well_behaved;

constexpr char FIXTURE[] = ZT_FIXTURE_CLAP;
constexpr char GAIN[] = ZT_FIXTURE_GAIN_PARAM;        // plain value: the gain law is the fixture's own
constexpr char LATENCY[] = ZT_FIXTURE_LATENCY_PARAM;  // plain value in samples
constexpr double RATE = 48000;

std::unique_ptr<PluginHost> load_fixture() {
    auto host = PluginHost::load(FIXTURE);
    if (!host) ADD_FAILURE() << host.error();
    return host ? std::move(*host) : nullptr;
}

ParamInfo param(const PluginHost& host, const char* key) {
    const auto p = host.find_param(key);
    if (!p) ADD_FAILURE() << "the fixture has no parameter \"" << key << "\"";
    return p.value_or(ParamInfo{});
}

// A value of the parameter's range other than its default, and on its step if stepped.
double other_value(const ParamInfo& p) {
    double v = p.min + 0.25 * (p.max - p.min);
    if ((p.flags & clap::PARAM_IS_STEPPED) != 0) v = std::round(v);
    return v == p.default_value ? p.max : v;
}

Audio constant(float level, std::size_t frames) {
    return Audio{RATE, std::vector<std::vector<float>>(2, std::vector<float>(frames, level))};
}

TEST(FixtureLifecycle, FullSessionFollowsTheProtocol) {
    auto host = load_fixture();
    ASSERT_TRUE(host);
    EXPECT_FALSE(std::string(host->descriptor().id).empty());
    const auto ins = host->audio_ports(true), outs = host->audio_ports(false);
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(ins[0].channel_count, 2u);
    EXPECT_EQ(outs[0].port_type, clap::PORT_STEREO);
    EXPECT_FALSE(host->params().empty());

    // Two activations with other settings: deactivate must leave the plug-in reusable.
    for (const auto& [rate, block] : {std::pair{48000.0, 256u}, std::pair{44100.0, 37u}}) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz, blocks of " << block);
        ASSERT_TRUE(host->activate(rate, block));
        const auto silence = render(*host, Audio{}, 1000, {});
        ASSERT_TRUE(silence) << silence.error();
        for (const auto& c : silence->channels)
            EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](float x) { return x == 0.0f; }));
        const auto sine = signal_generate("sine:440", rate, 2, 3000);
        ASSERT_TRUE(sine);
        const auto out = render(*host, *sine, 3000, {});
        ASSERT_TRUE(out) << out.error();
        EXPECT_GT(*std::max_element(out->channels[0].begin(), out->channels[0].end()), 0.0f);
        host->deactivate();
    }
    expect_well_behaved(*host);
    host.reset();  // destroy, deinit and unload must not crash
}

TEST(FixtureAutomation, GainStepLandsOnItsSample) {
    struct Case {
        std::uint32_t block;
        std::uint64_t at;
    };
    constexpr std::array cases{Case{256, 1000}, Case{256, 512}, Case{64, 1}, Case{97, 300}, Case{256, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "block " << c.block << ", step at " << c.at);
        auto host = load_fixture();
        ASSERT_TRUE(host);
        const auto gain = param(*host, GAIN);
        const double to = other_value(gain);
        const std::size_t frames = 2048;

        // What the new gain gives in steady state, from a run with it set from the start.
        ASSERT_TRUE(host->activate(RATE, c.block));
        const std::array from_start{ParamChange{gain.id, to, 0}};
        const auto reference = render(*host, constant(0.5f, frames), frames, from_start);
        ASSERT_TRUE(reference) << reference.error();
        host->deactivate();

        auto fresh = load_fixture();
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->activate(RATE, c.block));
        const std::array step{ParamChange{gain.id, to, c.at}};
        const auto out = render(*fresh, constant(0.5f, frames), frames, step);
        ASSERT_TRUE(out) << out.error();
        const float before = out->channels[0][0], after = reference->channels[0][frames - 1];
        if (c.at > 0) {
            ASSERT_NE(before, after) << "the new gain must change the level";
        }
        for (std::size_t ch = 0; ch < 2; ++ch) {
            if (c.at > 0) {
                EXPECT_EQ(out->channels[ch][c.at - 1], before) << "changed before its sample";
            }
            EXPECT_EQ(out->channels[ch][c.at], after) << "not applied at its sample";
            EXPECT_EQ(out->channels[ch][frames - 1], after);
        }
        expect_well_behaved(*fresh);
    }
}

// Sets every parameter to a value other than its default through params.flush.
void change_all_params(PluginHost& host) {
    std::vector<ParamChange> changes;
    for (const auto& p : host.params())
        if ((p.flags & clap::PARAM_IS_READONLY) == 0) changes.push_back({p.id, other_value(p), 0});
    ASSERT_TRUE(host.flush(changes));
}

// The fixture's state with its persisted field ("points", JSON text under "fields", as
// fixture_gain.h documents) replaced; a host cannot set that field any other way.
std::vector<std::uint8_t> with_points(const std::vector<std::uint8_t>& state, std::string_view points) {
    std::string text(state.begin(), state.end());
    const std::string empty = R"("points":"[]")";
    const auto at = text.find(empty);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the fixture's state no longer holds " << empty << ": " << text;
        return state;
    }
    text.replace(at, empty.size(), fmt::format(R"("points":"{}")", points));
    return {text.begin(), text.end()};
}

TEST(FixtureState, PersistedFieldTravelsWithTheState) {
    auto host = load_fixture();
    ASSERT_TRUE(host);
    const auto defaults = host->save_state();
    ASSERT_TRUE(defaults) << defaults.error();
    const auto crafted = with_points(*defaults, "[0.5,2.25]");
    ASSERT_TRUE(host->load_state(crafted, 1));
    EXPECT_EQ(host->save_state(1).value_or(std::vector<std::uint8_t>{}), crafted);
}

TEST(FixtureState, SaveLoadSaveGivesIdenticalBytes) {
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(::testing::Message() << "stream chunk " << chunk);
        auto a = load_fixture();
        ASSERT_TRUE(a);
        const auto defaults = a->save_state(chunk);
        ASSERT_TRUE(defaults) << defaults.error();
        change_all_params(*a);
        const auto saved = a->save_state(chunk);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_NE(*saved, *defaults) << "parameter values must reach the state";

        auto b = load_fixture();
        ASSERT_TRUE(b->load_state(*saved, chunk));
        const auto again = b->save_state(chunk);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(*again, *saved);
        for (const auto& p : a->params()) EXPECT_EQ(b->param_value(p.id), a->param_value(p.id)) << p.name;

        // Also while active: a host may load a project into a running plug-in.
        ASSERT_TRUE(b->activate(RATE, 128));
        ASSERT_TRUE(b->load_state(*defaults, chunk));
        EXPECT_EQ(b->save_state(chunk).value_or(std::vector<std::uint8_t>{}), *defaults);
        b->deactivate();
        expect_well_behaved(*a);
        expect_well_behaved(*b);
    }
}

TEST(FixtureState, RefusesGarbageAndTruncatedStateAndChangesNothing) {
    auto host = load_fixture();
    ASSERT_TRUE(host);
    change_all_params(*host);
    const auto before = host->save_state();
    ASSERT_TRUE(before) << before.error();
    ASSERT_GT(before->size(), 2u);
    std::vector<double> values;
    for (const auto& p : host->params()) values.push_back(host->param_value(p.id).value_or(-1));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::string text = "not a state at all";
    auto other = load_fixture();
    ASSERT_TRUE(other);
    const auto defaults = other->save_state();
    ASSERT_TRUE(defaults) << defaults.error();
    std::vector<std::uint8_t> flipped = *before;
    flipped[flipped.size() / 2] ^= 0xFF;
    const std::vector<Case> cases{
        {"empty", {}},
        {"text", {text.begin(), text.end()}},
        {"zeros", std::vector<std::uint8_t>(before->size(), 0)},
        {"first half", {before->begin(), before->begin() + static_cast<std::ptrdiff_t>(before->size() / 2)}},
        {"all but the last byte", {before->begin(), before->end() - 1}},
        {"one byte", {before->begin(), before->begin() + 1}},
        {"byte flipped mid-way", flipped},
        // Valid parameters but a bad field: refusing late must not leave the parameters set.
        {"bad persisted field", with_points(*defaults, R"([\"x\"])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}}) {
            const auto loaded = host->load_state(c.bytes, chunk);
            // A flipped byte may still spell a valid state; if so it must have been taken whole.
            if (loaded && std::string_view{c.name} == "byte flipped mid-way") {
                ASSERT_TRUE(host->load_state(*before));
                continue;
            }
            EXPECT_FALSE(loaded) << "accepted";
            EXPECT_EQ(host->save_state().value_or(std::vector<std::uint8_t>{}), *before) << "state changed";
            std::size_t i = 0;
            for (const auto& p : host->params())
                EXPECT_EQ(host->param_value(p.id).value_or(-1), values[i++]) << p.name;
        }
    }
    expect_well_behaved(*host);
}

TEST(FixtureRealtime, SteadyStateProcessingAllocatesNothing) {
    auto host = load_fixture();
    ASSERT_TRUE(host);
    const auto gain = param(*host, GAIN);
    ASSERT_TRUE(host->activate(RATE, 128));
    const std::size_t frames = 4096;
    const std::array changes{ParamChange{gain.id, other_value(gain), 1000},
                             ParamChange{gain.id, gain.max, 3000}};
    ASSERT_TRUE(render(*host, constant(0.5f, frames), frames, changes));  // warm-up

    // The counter counts the thread that makes it: make it on the audio thread.
    std::optional<test::AllocationCounter> counter;
    std::size_t probe = 0;
    host->run_on_audio_thread([&] {
        counter.emplace();
        ::operator delete(::operator new(16));  // proves the counter sees this thread
        probe = counter->count();
        counter.reset();
        counter.emplace();
    });
    ASSERT_EQ(probe, 1u);
    const auto out = render(*host, constant(0.5f, frames), frames, changes);
    ASSERT_TRUE(out) << out.error();
    std::size_t allocations = 0;
    host->run_on_audio_thread([&] {
        allocations = counter->count();
        counter.reset();
    });
    EXPECT_EQ(allocations, 0u) << "process, with parameter events, allocated on the audio thread";
    expect_well_behaved(*host);
}

TEST(FixtureLatency, ChangeDuringPlaybackReachesTheHost) {
    auto host = load_fixture();
    ASSERT_TRUE(host);
    const auto latency = param(*host, LATENCY);
    ASSERT_TRUE(host->activate(RATE, 256));
    const auto initial = host->latency();
    ASSERT_TRUE(initial.has_value()) << "no latency extension";
    const double wanted = other_value(latency);

    const std::array change{ParamChange{latency.id, wanted, 300}};
    const auto out = render(*host, constant(0.25f, 4096), 4096, change);  // render serves requests per block
    ASSERT_TRUE(out) << out.error();
    ASSERT_TRUE(host->active());
    const auto now = host->latency();
    ASSERT_TRUE(now.has_value());
    EXPECT_NE(*now, *initial);
    EXPECT_GE(host->calls(HostCall::LatencyChanged), 1u) << "the host was not told";
    EXPECT_GE(host->calls(HostCall::RequestRestart), 1u) << "an active plug-in must ask for a restart";
    expect_well_behaved(*host);
}

}  // namespace
