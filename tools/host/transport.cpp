/*
 * Turns a sample position into seconds, beats and bars for a CLAP transport event, at one constant
 * tempo counted from sample 0.
 */
#include "host/transport.h"

namespace testhost {

namespace {
constexpr std::int32_t BEATS_PER_BAR = 4;
}

clap::clap_event_transport transport_event(const HostTransport& t, double rate) noexcept {
    // At 48000 Hz, 120 BPM and position 120000 this gives 2.5 s and 5 beats: bar 1, which starts
    // at beat 4.
    const double seconds = static_cast<double>(t.position) / rate;
    const double beats = seconds * t.tempo / 60.0;
    clap::clap_event_transport e{};
    e.header = {sizeof(e), 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_TRANSPORT, 0};
    e.flags = clap::TRANSPORT_HAS_TEMPO | clap::TRANSPORT_HAS_BEATS_TIMELINE |
              clap::TRANSPORT_HAS_SECONDS_TIMELINE | clap::TRANSPORT_HAS_TIME_SIGNATURE |
              (t.playing ? clap::TRANSPORT_IS_PLAYING : 0u);
    // CLAP times are fixed point; scaling before the cast keeps the fraction.
    e.song_pos_beats = static_cast<clap::clap_beattime>(beats * clap::BEATTIME_FACTOR);
    e.song_pos_seconds = static_cast<clap::clap_sectime>(seconds * clap::SECTIME_FACTOR);
    e.tempo = t.tempo;
    e.bar_number = static_cast<std::int32_t>(beats / BEATS_PER_BAR);
    e.bar_start = static_cast<clap::clap_beattime>(e.bar_number * BEATS_PER_BAR) * clap::BEATTIME_FACTOR;
    e.tsig_num = BEATS_PER_BAR;
    e.tsig_denom = 4;
    return e;
}

}  // namespace testhost
