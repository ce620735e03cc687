#pragma once
// The text of a settings snapshot: "Settings { input_db: 0, ... }", every field by name in
// declaration order, sub-records and arrays written out the same way under their own record names.
// Equal records give equal text; a change in any field changes it (floats are written in their
// shortest exact form). The take render hashes it to tell whether a rendered take is still current.

#include <string>

#include "keld/records/settings.h"

namespace keld {

// Allocates. [thread-safe]
std::string settings_dump(const Settings& settings);

}  // namespace keld
