#pragma once
// The edited take as files for the host: the rendered take as a 32-bit float stereo WAV and the sung
// melody as a Standard MIDI File, both from song position 0 so a file dropped at bar 1 lines up.
// Files go to the take folder under numbered names; a name is claimed by an exclusive create, so
// two instances never write one file and no file is ever replaced. No drawing. [editor or worker
// thread, never the audio thread]

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/pitchedit/take_timing.h"
#include "keld/stages/take/take_recorder.h"

namespace keld {

// [SECTION] Folder and names

// The export folder: the documents folder / "ZT KELD" / "Pitch Edit", made with its parents; the
// system temporary folder without HOME or when it cannot be made.
std::filesystem::path take_folder();

// "Vocal", "Full Chain" or "Custom" for take output mode 0, 1, 2 (anything else: "Custom").
std::string_view take_output_word(std::uint64_t mode) noexcept;

// "ZT KELD Pitch Edit - {word} {n:03}.wav", or the unnumbered "ZT KELD Pitch Edit - {word}.wav" for n 0.
std::string take_wav_name(std::uint64_t mode, unsigned n);

// Writes `bytes` to the first name of `names` (tried in order) that no file-system entry holds:
// claimed by an exclusive create, then written through a temporary file renamed over the claim.
// The error is a sentence for the user naming the file (or the folder, when every name is taken)
// and the cause; a failed write removes its claim.
std::expected<std::filesystem::path, std::string> write_unclaimed_file(const std::filesystem::path& folder,
                                                                       std::span<const std::string> names,
                                                                       std::string_view bytes);

// The WAV of one render into `folder` under the first free vocal / full-chain / custom name,
// numbered 001 .. 9999, else unnumbered. Errors as write_unclaimed_file.
std::expected<std::filesystem::path, std::string> write_take_wav(const std::filesystem::path& folder,
                                                                 std::uint64_t mode, std::string_view bytes);

// [SECTION] WAV

inline constexpr std::size_t WAV_HEADER_BYTES = 58;

// The WAV image of interleaved stereo f32 `samples` (an odd last value is dropped): IEEE float,
// two channels, 32 bits, a fact chunk, the rate rounded to the nearest Hz.
std::string write_wav_f32(std::span<const float> samples, float rate);

// [SECTION] MIDI

// One exported note: steps first .. last (inclusive, 1/16 beat each), MIDI note and velocity 1..127.
struct MelodyNote {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 100;
    bool operator==(const MelodyNote&) const = default;
};

inline constexpr std::string_view MELODY_TRACK_NAME = "ZT KELD melody";

// The sung note as exported: its mean pitch plus the edit at its middle step, rounded; the velocity
// from the gain there (100 at 0 dB, 10^(dB/40) scaled). Nothing for a muted note or one outside 0..127.
std::optional<MelodyNote> melody_note(const NoteSegment& sung, const PitchEditBuffers& cells);

// A format-0 file, 480 ticks a quarter note, one note per entry (30 ticks a step, at least one tick
// long), the tempo clamped to 20..400 BPM, every event with its status byte.
std::string write_midi_file(std::span<const MelodyNote> notes, double tempo, std::string_view name);

// The take's sung melody, with the pitch edits, gains and cuts (not the word timing), written to the
// first free "ZT KELD Melody {n:03}.mid" of `folder`. The error is the toast to show: empty for an
// empty take (nothing to say), else no notes, no free name or a failed write.
std::expected<std::filesystem::path, std::string> export_melody_midi(const TakeRecorder& take,
                                                                     const std::filesystem::path& folder);

}  // namespace keld
