// Events: a common header followed by the payload of one type. Events in a list are sorted by
// time (sample offset in the block).
#pragma once

#include <cstdint>

#include "clap/id.h"

namespace clap {

struct clap_event_header {
    std::uint32_t size;  // whole event in bytes, header included
    std::uint32_t time;  // sample offset within the block
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint16_t CORE_EVENT_SPACE_ID = 0;

// clap_event_header::flags
inline constexpr std::uint32_t EVENT_IS_LIVE = 1u << 0;      // from a live performance, not a sequencer
inline constexpr std::uint32_t EVENT_DONT_RECORD = 1u << 1;  // host should not record it

// clap_event_header::type in the core space
inline constexpr std::uint16_t EVENT_NOTE_ON = 0;
inline constexpr std::uint16_t EVENT_NOTE_OFF = 1;
inline constexpr std::uint16_t EVENT_NOTE_CHOKE = 2;
inline constexpr std::uint16_t EVENT_NOTE_END = 3;
inline constexpr std::uint16_t EVENT_NOTE_EXPRESSION = 4;
inline constexpr std::uint16_t EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t EVENT_TRANSPORT = 9;
inline constexpr std::uint16_t EVENT_MIDI = 10;
inline constexpr std::uint16_t EVENT_MIDI_SYSEX = 11;
inline constexpr std::uint16_t EVENT_MIDI2 = 12;

// Note on, off, choke and end. -1 in note_id, port_index, channel or key is a wildcard.
struct clap_event_note {
    clap_event_header header;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;  // 0..15
    std::int16_t key;      // 0..127
    double velocity;       // 0..1
};

using clap_note_expression = std::int32_t;
inline constexpr clap_note_expression NOTE_EXPRESSION_VOLUME = 0;      // 0 < x <= 4, plain gain
inline constexpr clap_note_expression NOTE_EXPRESSION_PAN = 1;         // 0 left, 0.5 centre, 1 right
inline constexpr clap_note_expression NOTE_EXPRESSION_TUNING = 2;      // semitones, -120..120
inline constexpr clap_note_expression NOTE_EXPRESSION_VIBRATO = 3;     // 0..1
inline constexpr clap_note_expression NOTE_EXPRESSION_EXPRESSION = 4;  // 0..1
inline constexpr clap_note_expression NOTE_EXPRESSION_BRIGHTNESS = 5;  // 0..1
inline constexpr clap_note_expression NOTE_EXPRESSION_PRESSURE = 6;    // 0..1

struct clap_event_note_expression {
    clap_event_header header;
    clap_note_expression expression_id;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// A new plain value for a parameter; note_id, port_index, channel, key: -1 for all.
struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    void* cookie;  // clap_param_info::cookie, or null
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// A modulation amount added to the parameter's plain value.
struct clap_event_param_mod {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double amount;
};

// A user begins or ends adjusting a parameter (type PARAM_GESTURE_BEGIN or _END).
struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};

// clap_event_transport::flags
inline constexpr std::uint32_t TRANSPORT_HAS_TEMPO = 1u << 0;
inline constexpr std::uint32_t TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
inline constexpr std::uint32_t TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
inline constexpr std::uint32_t TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
inline constexpr std::uint32_t TRANSPORT_IS_PLAYING = 1u << 4;
inline constexpr std::uint32_t TRANSPORT_IS_RECORDING = 1u << 5;
inline constexpr std::uint32_t TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
inline constexpr std::uint32_t TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;

struct clap_event_transport {
    clap_event_header header;
    std::uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;      // beats per minute
    double tempo_inc;  // tempo change per sample, until the next transport event
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;  // start of the current bar
    std::int32_t bar_number;  // bar at song position 0 is 0
    std::uint16_t tsig_num;
    std::uint16_t tsig_denom;
};

struct clap_event_midi {
    clap_event_header header;
    std::uint16_t port_index;
    std::uint8_t data[3];
};

// The buffer is owned by the sender and valid for the event's lifetime only.
struct clap_event_midi_sysex {
    clap_event_header header;
    std::uint16_t port_index;
    const std::uint8_t* buffer;
    std::uint32_t size;
};

struct clap_event_midi2 {
    clap_event_header header;
    std::uint16_t port_index;
    std::uint32_t data[4];
};

// Events the host hands in; valid for the duration of the call that received them.
struct clap_input_events {
    void* ctx;  // owned by the host
    // [calling thread]
    std::uint32_t (*size)(const clap_input_events* list);
    // Null if index >= size. [calling thread]
    const clap_event_header* (*get)(const clap_input_events* list, std::uint32_t index);
};

// Events the plug-in sends; the host copies them.
struct clap_output_events {
    void* ctx;  // owned by the host
    // False if the host could not take the event. [calling thread]
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};

}  // namespace clap
