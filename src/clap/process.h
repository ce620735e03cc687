// The argument of clap_plugin::process and its result.
#pragma once

#include <cstdint>

#include "clap/audio_buffer.h"
#include "clap/events.h"

namespace clap {

using clap_process_status = std::int32_t;
inline constexpr clap_process_status PROCESS_ERROR = 0;                  // the output is garbage
inline constexpr clap_process_status PROCESS_CONTINUE = 1;               // keep calling process
inline constexpr clap_process_status PROCESS_CONTINUE_IF_NOT_QUIET = 2;  // may sleep once input is quiet
inline constexpr clap_process_status PROCESS_TAIL = 3;                   // may sleep once the tail ends
inline constexpr clap_process_status PROCESS_SLEEP = 4;                  // may sleep until new events arrive

struct clap_process {
    std::int64_t steady_time;               // sample counter since activation, or -1 when unavailable
    std::uint32_t frames_count;             // samples in this block
    const clap_event_transport* transport;  // null when the host has no transport (free running)
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

}  // namespace clap
