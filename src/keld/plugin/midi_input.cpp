#include "keld/plugin/midi_input.h"

// Index
// - [SECTION] Decoding
// - [SECTION] Map and learn
// - [SECTION] Notes
// - [SECTION] Controllers
// - [SECTION] Event loop

#include <algorithm>
#include <atomic>
#include <cmath>

#include "keld/dsp/float_convert.h"

namespace keld {

namespace {

constexpr std::size_t NOTE_SLOT_BASE = 128;  // slot of note k: 128 + k
constexpr std::uint8_t MIDI_DATA_MAX = 127;
constexpr float MIDI_DATA_SCALE = 127.0f;
constexpr float PITCH_BEND_SCALE = 16383.0f;  // 14-bit bend, 0x3FFF
constexpr std::uint32_t ACTIVITY_CONTROLLER = 0x10000;
constexpr std::uint32_t ACTIVITY_NOTE = 0x20000;
constexpr float ACTION_THRESHOLD = 0.5f;  // an action controller fires when rising through the middle

// [SECTION] Decoding

// One input event as the MIDI handling sees it: CLAP notes and raw MIDI bytes alike.
struct MidiIn {
    enum class Kind : std::uint8_t { Skip, NoteOn, NoteOff, Pressure, Bend, Control };
    Kind kind = Kind::Skip;
    std::uint8_t number = 0;  // note or controller, 0..127
    float value = 0.0f;       // velocity or controller value 0..1; pressure, bend 0..1
};

std::uint8_t data_number(std::int64_t n) noexcept {
    return static_cast<std::uint8_t>(std::min<std::int64_t>(n, MIDI_DATA_MAX));
}

MidiIn decode_bytes(const std::array<std::uint8_t, 3>& b) noexcept {
    constexpr std::uint8_t NOTE_OFF = 0x80, NOTE_ON = 0x90, CONTROL = 0xB0, PRESSURE = 0xD0, BEND = 0xE0;
    const std::uint8_t d1 = b[1] & 0x7F, d2 = b[2] & 0x7F;
    switch (b[0] & 0xF0) {
        case NOTE_ON:
            // A note-on with velocity 0 is a note-off.
            if (d2 > 0) return {MidiIn::Kind::NoteOn, d1, d2 / MIDI_DATA_SCALE};
            return {MidiIn::Kind::NoteOff, d1};
        case NOTE_OFF:
            return {MidiIn::Kind::NoteOff, d1};
        case CONTROL:
            return {MidiIn::Kind::Control, d1, d2 / MIDI_DATA_SCALE};
        case PRESSURE:
            return {MidiIn::Kind::Pressure, 0, d1 / MIDI_DATA_SCALE};
        case BEND:
            return {MidiIn::Kind::Bend, 0, static_cast<float>(d2 << 7 | d1) / PITCH_BEND_SCALE};
        default:
            return {};
    }
}

MidiIn decode(const fw::Event& e) noexcept {
    switch (e.kind) {
        case fw::EventKind::NoteOn: {
            if (e.key < 0) return {};  // a note-on names its key
            const auto velocity = static_cast<float>(e.value);
            if (velocity > 0.0f) return {MidiIn::Kind::NoteOn, data_number(e.key), velocity};
            return {MidiIn::Kind::NoteOff, data_number(e.key)};  // NaN velocity too
        }
        case fw::EventKind::NoteOff:
            if (e.key < 0) return {};
            return {MidiIn::Kind::NoteOff, data_number(e.key)};
        case fw::EventKind::Midi:
            return decode_bytes(e.midi);
        default:
            return {};
    }
}

// min(round(v x 127), 127), negative and NaN as 0.
std::uint8_t data_byte(float v) noexcept {
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(std::round(v * MIDI_DATA_SCALE), MIDI_DATA_SCALE));
}

// [SECTION] Map and learn

// A pending learn binds `slot` to its target, taken from every other slot first; the target, or
// NO_TARGET when none was pending.
std::int32_t take_learn(SharedState& shared, std::size_t slot) noexcept {
    const std::int32_t r = shared.midi_links.learn_target.exchange(NO_TARGET);
    if (r < 0) return NO_TARGET;
    for (auto& target : shared.midi_links.target) {
        // A slot the editor changed meanwhile keeps its new target.
        std::int32_t expected = r;
        target.compare_exchange_strong(expected, NO_TARGET);
    }
    shared.midi_links.target[slot].store(r, std::memory_order_relaxed);
    shared.midi_links.min[slot].store(0.0f, std::memory_order_relaxed);
    shared.midi_links.max[slot].store(1.0f, std::memory_order_relaxed);
    shared.midi_links.mode[slot].store(ENCODER_ABS, std::memory_order_relaxed);
    shared.midi_links.learn_count.fetch_add(1);
    return r;
}

MidiValueKind value_kind(const fw::Param& p) noexcept {
    switch (p.kind()) {
        case fw::ParamKind::Float:
            return MidiValueKind::Continuous;
        case fw::ParamKind::Int:
            return MidiValueKind::Stepped;
        case fw::ParamKind::Bool:
            break;
    }
    return MidiValueKind::Switch;
}

// Controller value v (previous value `old`) through a slot's mode and range into parameter `index`.
void move_by_controller(const MidiParamWriter& w, std::size_t index, std::uint8_t mode, std::uint8_t takeover,
                        float v, float old, float min, float max, MidiTakeoverState& pickup) noexcept {
    const fw::Param& param = *w.params[index].param;
    const std::optional<float> to =
        midi_cc_to_value(value_kind(param), param.step_count(), mode, takeover, data_byte(v), data_byte(old),
                         param.unmodulated_normalized(), min, max, pickup);
    if (to) w.set(index, clamp01(*to));
}

// A note pressed on a slot bound to parameter `index`: switches, steps or jumps it.
void press_param(const MidiParamWriter& w, std::size_t index, bool is_throw, float min, float max) noexcept {
    const fw::Param& param = *w.params[index].param;
    const float b = param.unmodulated_normalized();
    if (is_throw) {
        w.set(index, 1.0f);  // released again by the note-off
        return;
    }
    switch (param.kind()) {
        case fw::ParamKind::Float:
            // To the end of the slot's range farther from the value now.
            w.set(index, std::abs(b - max) < std::abs(b - min) ? min : max);
            return;
        case fw::ParamKind::Bool:
            w.set(index, b >= 0.5f ? 0.0f : 1.0f);
            return;
        case fw::ParamKind::Int: {
            const float d = static_cast<float>(std::max<std::uint32_t>(param.step_count(), 1));
            const float e = std::round(b * d);
            w.set(index, e >= d ? 0.0f : (e + 1.0f) / d);  // the next step, wrapping
            return;
        }
    }
}

// [SECTION] Notes

NoteSet note_bit(std::uint8_t k) noexcept {
    return NoteSet{1} << k;
}

void note_on(std::uint8_t k, float velocity, const MidiParamWriter& w, const MidiParams& p,
             SharedState& shared, ModEngineState& mod, MidiState& state) noexcept {
    shared.last_midi.store(ACTIVITY_NOTE + k * 256u + data_byte(velocity), std::memory_order_relaxed);
    shared.midi_count.fetch_add(1);
    if (note_binding(shared, w, p, NOTE_SLOT_BASE + k)) return;

    const bool latch = param_on(p.arplat);
    const NoteSet bit = note_bit(k);
    if (state.held_notes == 0) {
        // The first key after all were released starts a new latch.
        if (latch) {
            state.note_count = 0;
            state.latched_notes = bit;
        }
        state.held_notes = bit;
    } else {
        state.held_notes |= bit;
    }
    state.latched_notes = latch ? state.latched_notes | bit : state.held_notes;

    const auto used = std::span(state.note_stack).first(state.note_count);
    if (state.note_count < NOTE_STACK_SIZE && std::ranges::find(used, k) == used.end())
        state.note_stack[state.note_count++] = k;
    mod.velocity = std::min(velocity, 1.0f);
}

void note_off(std::uint8_t k, const MidiParamWriter& w, const MidiParams& p, const SharedState& shared,
              MidiState& state) noexcept {
    const std::int32_t t = shared.midi_links.target[NOTE_SLOT_BASE + k].load(std::memory_order_relaxed);
    if (t < 0) {
        state.held_notes &= ~note_bit(k);
        // While latched the arpeggiator keeps playing what was pressed.
        if (param_on(p.arplat)) return;
        state.latched_notes = state.held_notes;
        const auto used = std::span(state.note_stack).first(state.note_count);
        if (const auto it = std::ranges::find(used, k); it != used.end()) {
            std::copy(it + 1, used.end(), it);
            --state.note_count;
        }
        return;
    }
    if (t == p.throw_index && is_param_target(t, w.params.size())) w.set(static_cast<std::size_t>(t), 0.0f);
}

// [SECTION] Controllers

void control_change(std::uint8_t c, float v, const MidiParamWriter& w, const MidiParams& p,
                    SharedState& shared, ModEngineState& mod, MidiState& state) noexcept {
    shared.last_midi.store(ACTIVITY_CONTROLLER + c * 256u + data_byte(v), std::memory_order_relaxed);
    shared.midi_count.fetch_add(1);

    const float old = mod.cc[c];
    mod.cc[c] = clamp01(v);
    if (c == 1) mod.mod_wheel = mod.cc[c];

    // A learned controller follows its knob at once, wherever the parameter is.
    if (take_learn(shared, c) >= 0) state.midi_pickup[c] = MidiTakeoverState{.engaged = true};

    const std::int32_t t = shared.midi_links.target[c].load(std::memory_order_relaxed);
    const std::uint8_t takeover = shared.midi_takeover.load(std::memory_order_relaxed);
    if (t >= MIDI_ACTION_BASE) {
        if (v >= ACTION_THRESHOLD && old < ACTION_THRESHOLD) shared.midi_links.fired[c].fetch_add(1);
    } else if (is_param_target(t, w.params.size())) {
        move_by_controller(w, static_cast<std::size_t>(t),
                           shared.midi_links.mode[c].load(std::memory_order_relaxed), takeover, v, old,
                           shared.midi_links.min[c].load(std::memory_order_relaxed),
                           shared.midi_links.max[c].load(std::memory_order_relaxed), state.midi_pickup[c]);
    } else if (t < 0 && param_on(p.midiinst)) {
        const std::int32_t q = instant_target(p, c);
        if (is_param_target(q, w.params.size()))
            move_by_controller(w, static_cast<std::size_t>(q), ENCODER_ABS, takeover, v, old, 0.0f, 1.0f,
                               state.midi_pickup[c]);
    }
}

}  // namespace

bool note_binding(SharedState& shared, const MidiParamWriter& w, const MidiParams& p,
                  std::size_t slot) noexcept {
    const bool learned = take_learn(shared, slot) >= 0;
    const std::int32_t t = shared.midi_links.target[slot].load(std::memory_order_relaxed);
    if (t >= MIDI_ACTION_BASE) {
        shared.midi_links.fired[slot].fetch_add(1);
        return true;
    }
    if (t < 0) return learned;
    if (!is_param_target(t, w.params.size())) return true;
    press_param(w, static_cast<std::size_t>(t), t == p.throw_index,
                shared.midi_links.min[slot].load(std::memory_order_relaxed),
                shared.midi_links.max[slot].load(std::memory_order_relaxed));
    return true;
}

// [SECTION] Event loop

void MidiParamWriter::set(std::size_t index, float normalized) const noexcept {
    fw::Param& param = *params[index].param;
    param.set_normalized(normalized);
    // A full queue drops the report, never the change: the host reads the value when it next asks.
    (void)out.push({.time = time,
                    .kind = fw::EventKind::ParamValue,
                    .param_index = static_cast<std::uint32_t>(index),
                    .value = param.unmodulated_normalized()});
}

void handle_midi_events(std::span<const fw::Event> events, std::span<const fw::ParamEntry> params,
                        const MidiParams& p, SharedState& shared, ModEngineState& mod, MidiState& state,
                        fw::OutputEvents& out) noexcept {
    for (const fw::Event& e : events) {
        const MidiIn in = decode(e);
        const MidiParamWriter w{params, out, e.time};
        switch (in.kind) {
            case MidiIn::Kind::NoteOn:
                note_on(in.number, in.value, w, p, shared, mod, state);
                break;
            case MidiIn::Kind::NoteOff:
                note_off(in.number, w, p, shared, state);
                break;
            case MidiIn::Kind::Pressure:
                mod.aftertouch = clamp01(in.value);
                break;
            case MidiIn::Kind::Bend:
                mod.pitch_bend = clamp01(in.value);
                break;
            case MidiIn::Kind::Control:
                control_change(in.number, in.value, w, p, shared, mod, state);
                break;
            case MidiIn::Kind::Skip:
                break;
        }
    }
}

}  // namespace keld
