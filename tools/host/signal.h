#pragma once
// Generated test signals: "silence", "noise" (white, fixed seed, so renders repeat exactly)
// and "sine:<hz>", each at half of full scale.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "host/audio.h"

namespace testhost {

std::expected<Audio, std::string> signal_generate(std::string_view spec, double rate,
                                                  std::size_t channel_count, std::size_t frames);

}  // namespace testhost
