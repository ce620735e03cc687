// Audio on the host's audio thread beside the main thread, through the fixture plug-in: what a
// live run records is what a render gives, the transport stops and plays between frames, a
// restart the plug-in asks for mid-stream keeps the stream going, and inputs it cannot use are
// refused before anything starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/live_audio.h"
#include "host/plugin_host.h"
#include "host/render.h"
#include "host/signal.h"
#include "support/host_session.h"

namespace {

using namespace testhost;

constexpr char FIXTURE[] = ZT_FIXTURE_CLAP;
constexpr double PER_FRAME = 0.01;  // 480 samples a frame at 48 kHz: blocks of 256 straddle frames

std::unique_ptr<PluginHost> load_fixture() {
    return test::load_plugin(FIXTURE);
}

std::unique_ptr<LiveAudio> prepared(LiveOptions options) {
    auto live = LiveAudio::prepare(options);
    if (!live) ADD_FAILURE() << live.error();
    return live ? std::move(*live) : nullptr;
}

// `n` frames as the gui session runs them, serving the plug-in's requests in each.
void frames(PluginHost& host, LiveAudio& live, int n) {
    for (int i = 0; i < n; ++i) {
        live.begin_frame();
        ASSERT_TRUE(host.pump());
        const auto r = live.end_frame();
        ASSERT_TRUE(r) << r.error();
    }
}

TEST(LiveAudio, RecordsWhatARenderGives) {
    auto host = load_fixture();
    auto live = prepared({.signal = "noise", .audio_per_frame = PER_FRAME, .record = true});
    ASSERT_TRUE(host && live);
    ASSERT_TRUE(live->start(*host));
    frames(*host, *live, 20);
    ASSERT_TRUE(live->stop());
    const Audio& got = live->recorded();
    // Whole blocks of 256 up to the 20 frames' 9600 samples.
    ASSERT_EQ(got.frames(), 9472u);

    auto fresh = load_fixture();
    ASSERT_TRUE(fresh && fresh->activate(48000, 256));
    const auto noise = signal_generate("noise", 48000, 2, got.frames());
    const auto want = render(*fresh, *noise, got.frames(), {});
    ASSERT_TRUE(want) << want.error();
    ASSERT_EQ(got.channels.size(), want->channels.size());
    for (std::size_t c = 0; c < got.channels.size(); ++c) EXPECT_EQ(got.channels[c], want->channels[c]) << c;
    test::expect_well_behaved(*host);
}

TEST(LiveAudio, SongPositionMovesOnlyWhilePlaying) {
    auto host = load_fixture();
    auto live =
        prepared({.signal = "sine:440", .audio_per_frame = PER_FRAME, .record = true, .playing = false});
    ASSERT_TRUE(host && live);
    ASSERT_TRUE(live->start(*host));
    frames(*host, *live, 5);
    const std::size_t stopped = live->recorded().frames();
    EXPECT_GT(stopped, 0u);
    live->set_playing(true);
    frames(*host, *live, 5);
    ASSERT_TRUE(live->stop());
    EXPECT_EQ(host->song_position(), static_cast<std::int64_t>(live->recorded().frames() - stopped));
}

TEST(LiveAudio, RestartMidStreamKeepsItGoing) {
    auto host = load_fixture();
    auto live = prepared({.signal = "noise", .audio_per_frame = PER_FRAME, .record = true});
    ASSERT_TRUE(host && live);
    const auto latency = host->find_param(ZT_FIXTURE_LATENCY_PARAM);
    ASSERT_TRUE(latency);
    ASSERT_TRUE(live->start(*host));
    frames(*host, *live, 5);
    // A flush while the stream runs goes between two blocks; the latency change it brings asks
    // for the restart the next frame serves.
    const std::array change{ParamChange{latency->id, latency->max, 0}};
    ASSERT_TRUE(host->flush(change));
    frames(*host, *live, 10);
    ASSERT_TRUE(live->stop());
    EXPECT_GE(host->calls(HostCall::RequestRestart), 1u);
    EXPECT_EQ(live->recorded().frames(), 7168u)
        << "every granted block ran: whole blocks up to 15 frames' 7200";
    test::expect_well_behaved(*host);
}

TEST(LiveAudio, RefusesInputsItCannotUse) {
    struct Case {
        const char* what;
        LiveOptions options;
        std::string says;
    };
    const Case cases[] = {
        {"a missing file", {.in = "/nonexistent/take.wav"}, "/nonexistent/take.wav"},
        {"an unknown signal", {.signal = "pink"}, "pink"},
        {"an unknown sidechain", {.sidechain = "sine:-1"}, "--sidechain"},
        {"both inputs", {.signal = "noise", .in = "x.wav"}, "not both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto live = LiveAudio::prepare(c.options);
        ASSERT_FALSE(live);
        EXPECT_NE(live.error().find(c.says), std::string::npos) << live.error();
    }
}

}  // namespace
