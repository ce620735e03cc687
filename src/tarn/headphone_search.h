#pragma once
// Search over the headphone table: the query's tokens must all occur in a row's brand-and-model
// letters and digits; exact and prefix matches of the whole query rank first. No state, no
// index: the editor runs it on every frame while the query is not blank. [thread-safe]

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarn/headphone_models.h"

namespace tarn {

// Rank 0 (the joined query is the model or brand-and-model), 1 (a prefix of either) or 2.
struct SearchHit {
    std::size_t rank = 2;
    std::size_t row = 0;
};

// The characters 0-9, A-Z and a-z of `text`, in order; case is kept.
[[nodiscard]] std::string normalize_token(std::string_view text);

// The query's tokens: split at Unicode white space, lower-cased, normalised, empty ones dropped.
[[nodiscard]] std::vector<std::string> query_tokens(std::string_view query);

// Whether `row` matches every token, and how well `joined` (the tokens concatenated) matches.
[[nodiscard]] std::optional<SearchHit> match_model(std::span<const std::string> tokens,
                                                   std::string_view joined, std::size_t row_index,
                                                   const HeadphoneModel& row);

// Rows matching `query`, best rank first, then table order; at most `limit`.
[[nodiscard]] std::vector<std::size_t> search_headphones(std::string_view query, std::size_t limit);

}  // namespace tarn
