#pragma once
// VST3 subcategories ("Fx|EQ|Tools") derived from a CLAP plug-in's feature words.

#include <string>

namespace vst3wrap {

// Each known feature adds its subcategory once, in feature order, joined by "|"; unknown
// features and "stereo" add nothing. `features` is the CLAP null-terminated list (may be null).
// [thread-safe]
[[nodiscard]] std::string subcategories_from_features(const char* const* features);

}  // namespace vst3wrap
