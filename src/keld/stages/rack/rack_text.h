#pragma once
// What the editor shows for a rack knob: its value text, read from the catalogue's row. Pure.

#include <cstdint>
#include <string>

namespace keld {

// Frequency text: "440 Hz" below 1000, else "1.2k". [thread-safe]
std::string format_hz(float hz);

// Value text of knob `slot` (0 .. 5 for a .. f) of effect `kind`; kinds and knobs without a rule of
// their own show the percentage. [thread-safe]
std::string rack_param_text(std::uint64_t kind, std::uint64_t slot, float value);

}  // namespace keld
