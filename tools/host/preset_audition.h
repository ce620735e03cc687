#pragma once
// Hearing the factory bank: the test host puts a factory preset on a fresh instance as the
// preset loader sets it, sings the vocal take (host/signal.h) through it and flags a sound that
// is silent, clips or is not finite.
//
// The preset reaches the plug-in as a host's state would: the fresh instance's own state with
// every sound parameter set to the preset's value, or left at its default when the preset gives
// none. Parameters of the instance rather than the sound (input, key and scale, bypass, mix,
// section copies, performance and match controls, the scene) keep their fresh values; so do
// the per-section pans and widths a preset does not set. A preset's own modulation is not part
// of this; its scenes are heard one at a time, each as the sound of its own state.
//
// Everything here runs on the caller's thread, which is the host's main thread. [main-thread]

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio.h"
#include "keld/presets/factory_preset.h"
#include "keld/presets/section_preset_table.h"

namespace testhost {

// Thresholds of the verdict.
inline constexpr double SILENT_BELOW_DBFS = -60.0;  // RMS of the voiced part
inline constexpr double AT_CEILING_DB = 0.1;        // a sample this close to the ceiling is at it
inline constexpr double OVER_CEILING_DB = 0.01;     // float slack of "over the ceiling"
inline constexpr double AT_CEILING_SHARE = 0.05;    // of the voiced samples, flags a squashed sound

struct AuditionVerdict {
    double voiced_rms_dbfs = -1000;  // output over the voiced part of the take, all channels
    double peak_dbfs = -1000;        // highest sample magnitude of the whole output
    double ceiling_dbfs = 0;         // the output ceiling with the limiter on, else 0 dBFS
    double at_ceiling_share = 0;     // share of voiced output samples at the ceiling
    bool silent = false, clips = false, non_finite = false;
    std::string failure;  // the render did not finish: why

    [[nodiscard]] bool flagged() const noexcept { return silent || clips || non_finite || !failure.empty(); }
};

// Judges one render of the take. `voiced` marks the take's frames; the output runs `latency`
// frames behind the input. Samples past the end of `out` are not judged.
[[nodiscard]] AuditionVerdict audition_judge(const Audio& out, std::span<const std::uint8_t> voiced,
                                             std::size_t latency, double ceiling_dbfs);

// A state with the preset's sound: `fresh` (a state the plug-in saved) with each sound
// parameter set as the loader sets it. Fails when `fresh` is not a state record.
struct PresetState {
    std::vector<std::uint8_t> bytes;
    double ceiling_dbfs = 0;  // what the state's output stage allows: "ceil" with "lon" on, else 0
};
[[nodiscard]] std::expected<PresetState, std::string> preset_state(std::span<const std::uint8_t> fresh,
                                                                   const keld::FactoryPreset& preset);

// A state with one scene version of a factory preset, as the factory load fills scene `type`
// (1 Hook, 2 Bridge, 3 Ad-Lib): the preset as `preset_state` sets it, then the preset's
// `section_style_changes` for the type on top, made from those values (plug-in-wide parameters
// keep theirs). Fails as `preset_state` does.
[[nodiscard]] std::expected<PresetState, std::string> scene_version_state(std::span<const std::uint8_t> fresh,
                                                                          const keld::FactoryPreset& preset,
                                                                          int type);

struct AuditionOptions {
    double rate = 48000;
    std::uint32_t block = 256;
    double seconds = 3.86;  // one phrase of the take
};

// Loads the plug-in afresh, sets the preset through the state extension, activates, renders the
// take (and the plug-in's latency after it) and judges it. Fails when the plug-in cannot be
// loaded, refuses the state or breaks the host protocol; a render that stops (a process error,
// non-finite output) is a verdict.
[[nodiscard]] std::expected<AuditionVerdict, std::string> audition_preset(
    const std::filesystem::path& plugin, const keld::FactoryPreset& preset,
    const AuditionOptions& options = {});

// `audition_preset` for scene version `type` of the preset (`scene_version_state`).
[[nodiscard]] std::expected<AuditionVerdict, std::string> audition_scene_version(
    const std::filesystem::path& plugin, const keld::FactoryPreset& preset, int type,
    const AuditionOptions& options = {});

// A state with a section preset of the section `title`: `fresh` (a state the plug-in saved, so
// at its defaults) with the item applied as the section preset picker applies it: every
// parameter of the section the item lists takes its value (a choice or whole number cut toward
// zero), the harmony and doubler voices their places, and the section's switch is on. The rest
// keeps its default; so do the pans and widths. A pattern's step grid is not part of this.
[[nodiscard]] std::expected<PresetState, std::string> section_preset_state(
    std::span<const std::uint8_t> fresh, std::string_view title, const keld::SectionPresetItem& item);

// `audition_preset` for a section preset.
[[nodiscard]] std::expected<AuditionVerdict, std::string> audition_section_preset(
    const std::filesystem::path& plugin, std::string_view title, const keld::SectionPresetItem& item,
    const AuditionOptions& options = {});

struct SectionPresetEntry {
    std::string_view title, group;
    const keld::SectionPresetItem* item;
};

// The section presets CI hears, the first item of each group, or with `every_item` all of them;
// sections in tab order, groups in table order.
[[nodiscard]] std::vector<SectionPresetEntry> section_audition_set(bool every_item);

// The presets CI hears: "Init", the first of each category in display order and the first of
// each Signature Styles group (by its base chain) in stored order, each once.
[[nodiscard]] std::vector<const keld::FactoryPreset*> audition_light_set();

}  // namespace testhost
