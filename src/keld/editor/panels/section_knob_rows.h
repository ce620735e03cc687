#pragma once
// The knob rows of the TUNE and FX bodies and the pickers they hold: key and scale, the two
// distortion types (a second type chosen while BLEND is at 0 % moves BLEND to 50 % so both are
// heard; the TONE drawer uses the same columns). Each row is laid out from the layout's cursor and claims its
// height. [editor-thread], inside an ImGui window.

#include <cstdint>
#include <string_view>

#include "keld/editor/core/control_response.h"
#include "keld/editor/core/palette.h"

namespace keld {

struct EditorState;
class HostSetter;

// The three accent colours of the theme, read once when a body starts.
struct BodyAccents {
    Rgba a1, a2, a3;
};
[[nodiscard]] BodyAccents body_accents() noexcept;

// Key and Scale pickers over each other.
void key_scale_column(const Ui& ui, HostSetter& setter, EditorState& state);
// Key and scale, then Retune Speed, Amount, Humanize, Pitch, Formant, Oct Down and Oct Up, each
// centred on the row's height.
void tune_knob_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);

// A column: `top` points of space, then the arrow picker of `type_a` labelled "Type A".
void type_a_column(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view type_a, float top,
                   float field_width);
// A column: `top` points of space, then `type_b_picker` of `type_b` labelled "Type B", with
// `none_value` for no second type and `blend` as its blend.
void type_b_column(const Ui& ui, HostSetter& setter, EditorState& state, std::string_view type_b,
                   std::int32_t none_value, std::string_view blend, float top, float field_width);
// Distortion, Drive, Type A, Type B, Blend A <-> B, Tone, then Lo-Fi, centred on the row's height.
void fx_drive_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);
// Ensemble, chorus and phaser, each rate a tempo-sync knob cell, aligned to the top.
void fx_modulation_row(const Ui& ui, HostSetter& setter, EditorState& state, const BodyAccents& accents);

inline constexpr float BLEND_BOTH_PERCENT = 50.0f;

// The arrow picker of a second type `type_b` whose value `none_value` means no second type; a
// change to another type while `blend` is below 1 % sets `blend` to 50 % as one gesture and says
// so in the assistant log.
void type_b_picker(const Ui& ui, HostSetter& setter, EditorState& state, const ParamRef& type_b,
                   std::int32_t none_value, const ParamRef& blend, std::string_view label, float field_width);
// What `type_b_picker` does after the picker changed `type_b` to `value`. No Dear ImGui.
void type_b_changed(HostSetter& setter, EditorState& state, const ParamRef& type_b, std::int32_t none_value,
                    const ParamRef& blend, std::int32_t value);

}  // namespace keld
