#pragma once
// The readings ZT KELD publishes through the readings extension (framework/readings_extension.h):
// cells of the shared state, by name, in the units a user sees them in.
//
//   input-peak, output-peak               dBFS, the louder channel, READING_FLOOR_DB at silence
//   lufs-momentary, lufs-short-term, lufs-integrated    LUFS (-70 until measured)
//   limiter-reduction                     dB
//   tuner-note                            MIDI note number the tuner hears; -1 while unvoiced
//   tempo                                 BPM shown: the own tempo with "tmpown", else the host's
//   playing                               1 while the host's transport plays, else 0

#include <optional>
#include <string_view>

#include "keld/plugin/shared_state.h"

namespace keld {

inline constexpr double READING_FLOOR_DB = -120.0;
inline constexpr double NO_TUNER_NOTE = -1.0;

// The reading `name`, read from the cells as the editor reads them (relaxed); nothing for a name
// not above. Never NaN or infinite. [thread-safe; tolerates the audio thread writing]
[[nodiscard]] std::optional<double> shared_reading(const SharedState& shared, std::string_view name) noexcept;

}  // namespace keld
