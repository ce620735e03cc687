#pragma once
// The eight macros a new instance starts with, that fill up a shorter stored list, and that the
// macro editor's DEFAULTS button restores.

#include <vector>

#include "keld/records/macro_def.h"

namespace keld {

// "SPACE", "GRIT", "AIR", "TIGHT", "WIDTH", "ECHO", "MOTION", "LO-FI" with their targets, as
// plain values of the target parameters. Allocates. [thread-safe]
std::vector<MacroDef> default_macros();

}  // namespace keld
