/*
 * Builds everything one call of the MIDI input or output handling needs, without a plugin around
 * it. The constructor fills a parameter list and resolves the handled ids from it; tests then set
 * values, bind slots of the shared link table and pass the members to the code under test.
 * Parameters are addressed by their position in the list, which is also what a slot stores as its
 * target. The free functions at the end make the events to feed in.
 */
#pragma once
// A small parameter list with the ids the MIDI handling reads, a shared state with an empty map,
// and the MIDI state, for the input and output tests.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "framework/param.h"
#include "framework/param_list.h"
#include "framework/process_context.h"
#include "keld/modulation/mod_engine.h"
#include "keld/plugin/midi_state.h"
#include "keld/plugin/shared_state.h"
#include "keld/stages/take/take_recorder.h"

namespace keld::test_midi {

// More than the 16 controllers that feedback sends in one block, so a test can bind 20 of these
// and see the rest follow in the next block.
inline constexpr std::size_t FEEDBACK_PARAM_COUNT = 24;  // "p0".."p23"

// The list holds raw pointers into the parameters kept by `owned`, so both must live together.
// Moving a unique_ptr into the vector leaves the parameter at its address.
struct MidiFixture {
    std::vector<std::unique_ptr<fw::Param>> owned;
    fw::ParamList list;
    std::shared_ptr<SharedState> shared = shared_state_new(take_recorder_new(), build_pitch_histories());
    ModEngineState mod;
    MidiState state;
    MidiParams params;
    fw::OutputEvents out;  // what the host is told

    MidiFixture() {
        add_float("gain");
        add(std::make_unique<fw::IntParam>(fw::IntSpec{.name = "mode", .range = {0, 3}}), "mode");
        for (const char* id : {"sw", "throw", "arplat", "midiinst", "midifb", "midikey"}) add_bool(id);
        // Four values over 0..1 put the modes a third apart: a normalized 1/3 is mode 1 and 2/3 is
        // mode 2.
        add(std::make_unique<fw::IntParam>(fw::IntSpec{.name = "midiout", .range = {0, 3}}), "midiout");
        for (const char* id : {"qk1", "qk2", "qk3", "qk4", "qk5", "qk6", "mac1", "mac2"}) add_float(id);
        for (std::size_t i = 0; i < FEEDBACK_PARAM_COUNT; ++i) add_float(fmt::format("p{}", i));
        params = midi_params_resolve(list);
    }

    // An unknown id gives NO_TARGET, the same value an unbound slot holds.
    [[nodiscard]] std::int32_t index(std::string_view id) const {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) return static_cast<std::int32_t>(i);
        return NO_TARGET;
    }
    // The id must be one the constructor added, as the index is used without a check for
    // NO_TARGET.
    [[nodiscard]] fw::Param& param(std::string_view id) const {
        return *list[static_cast<std::size_t>(index(id))].param;
    }
    void set(std::string_view id, float normalized) const { param(id).set_normalized(normalized); }
    // Slots 0 to 127 are controllers and 128 + k is note k. Other slots with the same target are
    // left alone, so a test can set up the duplicates that a learn has to remove. A min above max
    // makes the slot run backwards.
    void bind(std::size_t slot, std::int32_t target, float min = 0.0f, float max = 1.0f,
              std::uint8_t mode = ENCODER_ABS) const {
        shared->midi_links.target[slot] = target;
        shared->midi_links.min[slot] = min;
        shared->midi_links.max[slot] = max;
        shared->midi_links.mode[slot] = mode;
    }

  private:
    void add(std::unique_ptr<fw::Param> p, std::string id) {
        // The raw pointer has to be taken before the next line moves `p` away.
        list.push_back({.id = std::move(id), .param = p.get()});
        owned.push_back(std::move(p));
    }
    void add_float(std::string id) {
        add(std::make_unique<fw::FloatParam>(
                fw::FloatSpec{.name = id, .range = fw::FloatRange::linear(0, 1)}),
            id);
    }
    void add_bool(std::string id) { add(std::make_unique<fw::BoolParam>(fw::BoolSpec{.name = id}), id); }
};

// Raw MIDI bytes on channel 1, as a host in the MIDI dialect sends them.
inline fw::Event midi_bytes(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    return {.kind = fw::EventKind::Midi, .midi = {status, d1, d2}};
}
inline fw::Event cc(std::uint8_t controller, std::uint8_t value) {
    return midi_bytes(0xB0, controller, value);
}
// A CLAP note-on (velocity 0..1) and note-off.
inline fw::Event note_on(std::int16_t key, double velocity = 0.8) {
    return {.kind = fw::EventKind::NoteOn, .key = key, .value = velocity};
}
inline fw::Event note_off(std::int16_t key) {
    return {.kind = fw::EventKind::NoteOff, .key = key};
}

}  // namespace keld::test_midi
