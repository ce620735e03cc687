#include "keld/plugin/midi_output.h"

// Index
// - [SECTION] Messages
// - [SECTION] Nearest allowed note
// - [SECTION] Sung note
// - [SECTION] Arp notes
// - [SECTION] Controller feedback

#include <algorithm>
#include <cmath>
#include <limits>

namespace keld {

namespace {

constexpr std::int16_t SUNG_CHANNEL = 0;  // MIDI channel 1
constexpr std::int16_t ARP_CHANNEL = 1;   // MIDI channel 2
constexpr std::int16_t FEEDBACK_CHANNEL = 0;
constexpr std::int16_t NOTE_OUTPUT_PORT = 0;
constexpr float SUNG_VELOCITY = 0.8f;
constexpr float SUNG_HYSTERESIS = 0.7f;  // semitones the voice may waver around its note
constexpr double SUNG_RELEASE_S = 0.04;  // unvoiced time before the sung note ends
constexpr float ARP_GATE_OPEN = 0.05f;   // arp gate level above which its notes sound
constexpr float ARP_VELOCITY_MIN = 0.1f;
constexpr float FEEDBACK_FLAT_RANGE = 1e-6f;  // a slot range this narrow sends 0
constexpr std::uint8_t CONTROL_CHANGE = 0xB0;
constexpr float MIDI_DATA_MAX = 127.0f;

// "MIDI Out" choices.
enum MidiOutMode : std::int32_t { OUT_OFF = 0, OUT_VOICE = 1, OUT_ARP = 2, OUT_VOICE_ARP = 3 };

// [SECTION] Messages

// A note on the note output; `velocity` 0 for a note-off. False when the queue is full.
bool push_note(fw::OutputEvents& out, bool on, std::int16_t channel, std::uint8_t key, float velocity,
               std::uint32_t offset) noexcept {
    return out.push(fw::Event{.time = offset,
                              .kind = on ? fw::EventKind::NoteOn : fw::EventKind::NoteOff,
                              .port = NOTE_OUTPUT_PORT,
                              .channel = channel,
                              .key = key,
                              .value = velocity});
}

bool push_control(fw::OutputEvents& out, std::uint8_t controller, std::uint8_t value) noexcept {
    return out.push(
        fw::Event{.kind = fw::EventKind::Midi,
                  .port = NOTE_OUTPUT_PORT,
                  .midi = {static_cast<std::uint8_t>(CONTROL_CHANGE | FEEDBACK_CHANNEL), controller, value}});
}

// A note number 0..127 from a finite pitch.
std::uint8_t note_number(float pitch) noexcept {
    return static_cast<std::uint8_t>(std::clamp(std::round(pitch), 0.0f, MIDI_DATA_MAX));
}

// One sounding-note cell (sounding flag, note): moves it to `note` (a new note-on, after a note-off of
// the old one) unless it already sounds that note.
void play_note(fw::OutputEvents& out, std::uint8_t& sounding, std::uint8_t& current, std::int16_t channel,
               std::uint8_t note, float velocity, std::uint32_t on_offset) noexcept {
    if (sounding != 0 && current == note) return;
    if (sounding != 0) push_note(out, false, channel, current, 0.0f, 0);
    // A refused note-on is not counted as sounding: no note-off will follow a note never sent.
    sounding = push_note(out, true, channel, note, velocity, on_offset) ? 1 : 0;
    current = note;
}

void stop_note(fw::OutputEvents& out, std::uint8_t& sounding, std::uint8_t current,
               std::int16_t channel) noexcept {
    if (sounding == 0) return;
    push_note(out, false, channel, current, 0.0f, 0);
    sounding = 0;
}

// [SECTION] Sung note

void send_sung_note(fw::OutputEvents& out, std::uint32_t n, std::uint32_t on_offset, bool voice_on,
                    const MidiOutSource& src, const MidiParams& p, MidiState& state) noexcept {
    std::uint8_t& sounding = state.midi_flags[0];
    std::uint8_t& current = state.midi_flags[1];
    if (!voice_on) {
        stop_note(out, sounding, current, SUNG_CHANNEL);
        return;
    }
    if (!src.voiced) {
        state.midi_out_clock += n;
        const auto release = static_cast<std::uint64_t>(std::trunc(src.sample_rate * SUNG_RELEASE_S));
        if (state.midi_out_clock >= release) stop_note(out, sounding, current, SUNG_CHANNEL);
        return;
    }
    state.midi_out_clock = 0;
    if (!std::isfinite(src.pitch)) return;  // no pitch to follow: the note sounds on
    const float f = param_on(p.midikey) ? snap_to_allowed_note(src.pitch, src.note_map) : src.pitch;
    if (sounding != 0 && std::abs(f - static_cast<float>(current)) < SUNG_HYSTERESIS) return;
    play_note(out, sounding, current, SUNG_CHANNEL, note_number(f), SUNG_VELOCITY, on_offset);
}

// [SECTION] Arp notes

void send_arp_notes(fw::OutputEvents& out, std::uint32_t on_offset, bool arp_on, const MidiOutSource& src,
                    MidiState& state) noexcept {
    for (std::size_t j = 0; j < ARP_OUT_VOICES; ++j) {
        std::uint8_t& sounding = state.midi_out_notes[2 * j];
        std::uint8_t& current = state.midi_out_notes[2 * j + 1];
        const bool active =
            arp_on && src.arp_gate > ARP_GATE_OPEN && src.arp_count > j && std::isfinite(src.arp_notes[j]);
        if (!active) {
            stop_note(out, sounding, current, ARP_CHANNEL);
            continue;
        }
        play_note(out, sounding, current, ARP_CHANNEL, note_number(src.arp_notes[j]),
                  std::clamp(src.arp_gate, ARP_VELOCITY_MIN, 1.0f), on_offset);
    }
}

// [SECTION] Controller feedback

// Controller byte that shows normalised value v in the slot range min..max; a NaN range counts as flat.
std::uint8_t feedback_value(float v, float min, float max) noexcept {
    if (!(std::abs(max - min) > FEEDBACK_FLAT_RANGE)) return 0;
    const float x = (v - min) / (max - min);
    if (!(x > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::round(std::min(x, 1.0f) * MIDI_DATA_MAX));
}

void send_feedback(fw::OutputEvents& out, std::span<const fw::ParamEntry> params, const MidiParams& p,
                   const SharedState& shared, MidiState& state) noexcept {
    if (!param_on(p.midifb)) {
        // Switching the feedback on again sends every mapped value afresh.
        state.cc_sent.fill(CC_NOT_SENT);
        return;
    }
    const bool instant = param_on(p.midiinst);
    std::size_t sent = 0;
    for (std::size_t c = 0; c < MIDI_NOTE_COUNT && sent < FEEDBACK_PER_BLOCK; ++c) {
        std::int32_t t = shared.midi_links.target[c].load(std::memory_order_relaxed);
        float min = shared.midi_links.min[c].load(std::memory_order_relaxed);
        float max = shared.midi_links.max[c].load(std::memory_order_relaxed);
        if (t >= MIDI_ACTION_BASE) continue;
        if (t < 0) {
            if (!instant) continue;
            t = instant_target(p, c);
            min = 0.0f;
            max = 1.0f;
        } else if (shared.midi_links.mode[c].load(std::memory_order_relaxed) != ENCODER_ABS) {
            continue;  // a relative encoder has no position to show
        }
        if (!is_param_target(t, params.size())) continue;

        const std::uint8_t value =
            feedback_value(params[static_cast<std::size_t>(t)].param->unmodulated_normalized(), min, max);
        if (value == state.cc_sent[c]) continue;
        if (!push_control(out, static_cast<std::uint8_t>(c), value)) return;  // queue full: next block
        state.cc_sent[c] = value;
        ++sent;
    }
}

}  // namespace

// [SECTION] Nearest allowed note

float snap_to_allowed_note(float pitch, const NoteMap& map) noexcept {
    constexpr std::int32_t REACH = 6;  // half an octave either way covers every pitch class
    constexpr float I32_LIMIT = 2147483647.0f;
    const float rounded = std::round(pitch);
    const std::int32_t r = std::isnan(rounded)     ? 0
                           : rounded >= I32_LIMIT  ? std::numeric_limits<std::int32_t>::max()
                           : rounded <= -I32_LIMIT ? std::numeric_limits<std::int32_t>::min()
                                                   : static_cast<std::int32_t>(rounded);
    if (std::ranges::all_of(map, [](std::uint8_t e) { return e == NOTE_OFF; })) return static_cast<float>(r);

    std::int64_t best = r;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::int64_t cand = std::int64_t{r} - REACH; cand <= std::int64_t{r} + REACH; ++cand) {
        const std::int64_t pitch_class = ((cand % 12) + 12) % 12;
        if (map[static_cast<std::size_t>(pitch_class)] == NOTE_OFF) continue;
        const float distance = std::abs(pitch - static_cast<float>(cand));
        // Strictly smaller: on a tie the lower candidate, tried first, stays.
        if (distance < best_distance) {
            best = cand;
            best_distance = distance;
        }
    }
    return static_cast<float>(best);
}

void send_midi_out(fw::OutputEvents& out, std::uint32_t n, const MidiOutSource& src,
                   std::span<const fw::ParamEntry> params, const MidiParams& p, const SharedState& shared,
                   MidiState& state) noexcept {
    const std::int32_t mode =
        p.midiout == nullptr ? OUT_OFF : static_cast<std::int32_t>(std::lround(p.midiout->plain_value()));
    // A new note one sample in, behind the note-off that ends the last one.
    const std::uint32_t on_offset = n >= 2 ? 1 : 0;
    send_sung_note(out, n, on_offset, mode == OUT_VOICE || mode == OUT_VOICE_ARP, src, p, state);
    send_arp_notes(out, on_offset, mode == OUT_ARP || mode == OUT_VOICE_ARP, src, state);
    send_feedback(out, params, p, shared, state);
}

}  // namespace keld
