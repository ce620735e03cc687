#pragma once
// The audio-thread side of scenes and morphing: scene recall (at once or along a glide), the
// morph motion, the morph pad's blend of the four scenes, the chain morph between two stored
// chains, and the scene chains that carry the section order and copy layout per scene. All of it
// moves the instance's own parameters through a reporting writer and never waits: a busy
// persisted field is skipped for the block (a layout write that finds its fields busy, or its
// ready copy not made yet, is kept and retried at a later block, so the layout is always applied
// whole). Layouts become live by swapping lists with copies the main thread made (see
// layout_handover.h): the audio thread neither allocates nor frees for them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "framework/param_list.h"
#include "framework/persisted.h"
#include "keld/params/persisted_fields.h"
#include "keld/plugin/layout_handover.h"
#include "keld/plugin/midi_input.h"
#include "keld/plugin/param_index.h"
#include "keld/plugin/shared_state.h"

namespace keld {

inline constexpr float MORPH_MOVE_EPSILON = 1e-5f;  // smaller pad or amount moves change nothing
inline constexpr float RECALL_EPSILON = 1e-7f;      // values this close are not written

// (switch id, mix id) of every section with an on switch and a mix control: a section on in some
// scenes and off in others is faded through its mix instead of being switched.
struct SectionFadePair {
    std::string_view on, mix;
};
inline constexpr std::array<SectionFadePair, 13> SECTION_FADE_PAIRS{{
    {"c_on", "cmix"},
    {"eq_on", "eqmix"},
    {"d_on", "dmix"},
    {"t_on", "tmix"},
    {"e_on", "emix"},
    {"f_on", "fmix"},
    {"i_on", "imix"},
    {"dbl_on", "dblsec"},
    {"dly_on", "dlysec"},
    {"rev_on", "revsec"},
    {"h_on", "hsec"},
    {"rk_on", "rkmix"},
    {"arp_on", "arpmix"},
}};

// Beats of one synced motion cycle per "mphdiv" index (4 Bars .. 1/32).
inline constexpr std::array<float, 16> MOTION_DIVISION_BEATS{
    16.0f,      8.0f,  4.0f, 3.0f,        2.0f,   1.3333334f, 1.5f,        1.0f,
    0.6666667f, 0.75f, 0.5f, 0.33333334f, 0.375f, 0.25f,      0.16666667f, 0.125f};

// One parameter of a running glide; values normalised.
struct GlideItem {
    std::size_t index = 0;
    float start = 0.0f, target = 0.0f;
    bool stepped = false;  // not a float parameter: jumps at half the glide
};

// Scenes and morph of one instance, audio thread only.
struct SceneRuntime {
    std::vector<GlideItem> glide;  // capacity reserved at activation; empty: no glide runs
    float glide_elapsed = 0.0f;    // samples
    float glide_length = 0.0f;     // samples
    bool chain_seen = false;
    float chain_last_amount = 0.0f;
    double motion_phase = 0.0;  // cycles, not wrapped
    bool blend_seen = false;
    float blend_last_x = 0.0f, blend_last_y = 0.0f;
    bool motion_active = false;
    float motion_x = 0.0f, motion_y = 0.0f;
    std::uint32_t chain_gen_seen = 0;
    std::uint8_t chain_side = 2;  // layout applied last: 0 A, 1 B, 2 none yet
    bool layout_pending = false;  // the chain morph's layout found its fields busy: retried
};

// Plain values of the controls this file reads, as the framework holds them this block.
struct MorphControls {
    bool on = false;  // "mphon"
    float x = 0.0f, y = 0.0f;
    std::int32_t motion = 0;  // "mphmot"
    float rate_hz = 0.0f;     // "mphrate"
    bool sync = false;        // "mphsync"
    std::int32_t division = 0;
    float size_pct = 0.0f;      // "mphsize"
    float chain_amount = 0.0f;  // "chmorph"
};

// Recall, blend and chain morph leave these ids alone: performance and match controls.
[[nodiscard]] bool scene_skips(std::string_view id) noexcept;

// Sets every parameter of `snapshot` at once (glide under one sample) or starts a glide of those
// that differ from their value now; a running glide is replaced (or dropped). [audio-thread]
void recall_scene(SceneRuntime& rt, const ParamSnapshot& snapshot, float glide_ms, float sample_rate,
                  std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept;

// Advances a running glide by `n` samples: floats along a smoothstep, stepped parameters at half
// the length; ends exactly on the targets. [audio-thread]
void step_scene_glide(SceneRuntime& rt, std::uint32_t n, const MidiParamWriter& w) noexcept;

// Moves the pad position by the motion: free-running, or locked to `song_beats` while synced and
// playing. A busy "morph-path" leaves the motion as it was. [audio-thread]
void advance_morph_motion(SceneRuntime& rt, const MorphControls& c,
                          const fw::Persisted<std::vector<MorphPoint>>& path, double tempo,
                          std::optional<double> song_beats, std::uint32_t n, float sample_rate) noexcept;

// Blends the four scenes at the pad position when it moved (or the pad was just switched on).
// [audio-thread]
void blend_scenes(SceneRuntime& rt, const MorphControls& c, const fw::Persisted<SceneSet>& scenes,
                  std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept;

// The persisted layout fields a `ChainSide` captures and restores, with the live order and the
// ready copies of the layouts a switch may make live.
struct LayoutFields {
    PersistedFields& fields;
    SharedState& shared;
    LayoutHandover& handover;
};

// A copy of the live layout (order from the shared state, copy lists from the fields); none when
// one of the five lists is busy. `vals` stays empty. Allocates. [main-thread]
[[nodiscard]] std::optional<ChainSide> capture_chain_side(const LayoutFields& f);

// Makes `ready`'s copy the live layout, whole: the six fields are taken for writing together and
// trade lists with `ready`, which is left holding the lists that were live (spent), and the live
// order is set with them. Returns the fields' generations from before the write; none, with
// nothing changed, when a field is held elsewhere or `ready` is not ready (the caller retries).
// [audio-thread]
std::optional<LayoutGenerations> apply_chain_side(const LayoutFields& f, ReadyLayout& ready) noexcept;

// Blends chain A and B by "chmorph" and switches the layout once at the middle. A new `gen`
// resynchronises without moving anything; "byp" is never morphed. [audio-thread]
void apply_chain_morph(SceneRuntime& rt, const MorphControls& c, const LayoutFields& f,
                       std::span<const ParamIndexEntry> index, const MidiParamWriter& w) noexcept;

// A scene change with "Scenes Carry The Chain" on: the left scene's slot of "scene-chains" takes
// the live layout and the entered scene's stored layout becomes live. False when "scene-chains"
// or the layout was busy, or a ready copy it needs is not made yet (a new set is asked for), and
// nothing changed: the caller retries at the next block. [audio-thread]
bool switch_scene_chain(const LayoutFields& f, std::int32_t old_scene, std::int32_t new_scene) noexcept;

}  // namespace keld
