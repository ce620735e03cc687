#pragma once
// Finding microphones of the mic table by what a singer types: "sm58", "SM 58", "sm-58", "7b",
// "rode nt1". Texts are compared in a normalised form (lower case, letters and digits only,
// accents folded), so blanks, hyphens and case never matter. No Dear ImGui here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// Full Unicode lower case, then è é ë as e, ó ö ø as o, ü as u, a-z and 0-9 kept, every other
// character dropped: "RØDE NT1-A" gives "rodent1a". Allocates. [thread-safe]
std::string normalize_mic_text(std::string_view text);

// Mic table row indices (0..938) matching `query`, best first, at most `limit` (all without one).
// A row matches when every blank-separated token, or all of them joined, lies in its normalised
// brand + model. Ranks: 0 the joined tokens are the model or brand + model, 1 either starts with
// them, 2 every token lies in the model, 3 the rest; equal ranks keep table order. A query with
// no token finds nothing. Allocates. [thread-safe]
std::vector<std::size_t> search_mics(std::string_view query, std::optional<std::size_t> limit);

// The rank `search_mics` gives row `index` for `query`; none when it does not match. [thread-safe]
std::optional<int> mic_search_rank(std::string_view query, std::size_t index);

}  // namespace keld
