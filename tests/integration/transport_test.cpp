// The transport the test host reports: the timelines follow the song position at the tempo.
#include <gtest/gtest.h>

#include "host/transport.h"

namespace {

using namespace testhost;

TEST(HostTransport, TimelinesFollowThePositionAtTheTempo) {
    struct Case {
        HostTransport t;
        double beats, seconds;
        std::int32_t bar;
    };
    // Seconds are position / 48000 and beats are seconds * tempo / 60: 96000 samples are 2 s,
    // which at 90 BPM is 3 beats, still in bar 0. At 120 BPM, 192000 samples are 4 s and 8 beats,
    // so bar 2. That case is stopped, and its timelines must still follow the position.
    const Case cases[] = {
        {{.tempo = 90, .playing = true, .position = 96000}, 3.0, 2.0, 0},
        {{.tempo = 120, .playing = false, .position = 192000}, 8.0, 4.0, 2},
        {{.tempo = 120, .playing = true, .position = 0}, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t.position);
        const clap::clap_event_transport e = transport_event(c.t, 48000);
        // CLAP keeps beats and seconds as scaled integers, so exact comparison works.
        EXPECT_EQ(e.song_pos_beats, static_cast<clap::clap_beattime>(c.beats * clap::BEATTIME_FACTOR));
        EXPECT_EQ(e.song_pos_seconds, static_cast<clap::clap_sectime>(c.seconds * clap::SECTIME_FACTOR));
        EXPECT_EQ(e.bar_number, c.bar);
        EXPECT_EQ(e.bar_start, c.bar * 4 * clap::BEATTIME_FACTOR);
        EXPECT_EQ(e.tempo, c.t.tempo);
        EXPECT_EQ((e.flags & clap::TRANSPORT_IS_PLAYING) != 0, c.t.playing);
    }
}

}  // namespace
