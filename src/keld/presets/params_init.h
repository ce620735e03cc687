#pragma once
// The parameter set as a new instance starts it: its defaults over the user's saved microphone
// (MY MIC) and the theme from settings.json.

#include <memory>

#include "keld/params/keld_params.h"

namespace keld {

// The theme index and custom theme from settings.json. Reads the file. [main-thread]
PersistedInit load_persisted_init();

// The saved microphone and the theme settings. Reads the user's files. [main-thread]
KeldParamsInit load_keld_params_init();

// A new parameter set from the user's files, read once before any parameter is built (the saved
// microphone sets defaults); with `skip_copies` false it also builds the four section copies.
// Allocates. [main-thread]
std::shared_ptr<KeldParams> keld_params_default(bool skip_copies);

}  // namespace keld
