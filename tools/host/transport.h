#pragma once
// The transport the host reports with each block: a 4/4 timeline at a tempo, at a song position
// counted in samples, playing or stopped.

#include <cstdint>

#include "clap/events.h"

namespace testhost {

struct HostTransport {
    double tempo = 120.0;  // BPM
    bool playing = true;
    std::int64_t position = 0;  // samples of song before this block
};

// The event for a block at `rate`: tempo, beats and seconds timelines, bar, time signature.
clap::clap_event_transport transport_event(const HostTransport& t, double rate) noexcept;

}  // namespace testhost
