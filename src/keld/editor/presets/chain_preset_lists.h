#pragma once
// The list body of CHAIN PRESETS: the ready-made chains, then the user's own with a delete
// button each, inside a vertical scroll area, and the field where a chain is named before it is
// saved. The panel owns the chains and acts on the requests in the same frame; the list keeps
// nothing between frames. [editor-thread], inside an ImGui window.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keld/editor/core/control_response.h"

namespace keld {

inline constexpr std::string_view USER_CHAINS_HEADING =
    "YOURS (order + copies with their settings, places, options and names)";
inline constexpr std::string_view NO_USER_CHAINS = "None yet: name your chain below and SAVE.";
inline constexpr std::string_view CHAIN_NAME_HINT = "name this chain";

// What the list shows of a chain: its name (the button's caption), its description, and whether
// it carries section copies (such rows are drawn in the accent style).
struct ChainListEntry {
    std::string_view name;
    std::string_view description;
    bool has_copies = false;
};

// The chain a click asks the panel to load: a ready-made one or one of the user's, by index.
struct ChainLoadRequest {
    bool user = false;
    std::size_t index = 0;
    bool operator==(const ChainLoadRequest&) const = default;
};

// The height of the list's content for so many chains.
[[nodiscard]] float chain_preset_content_height(std::size_t ready, std::size_t user) noexcept;

// One row every 25 points: the ready-made chains (hovering shows the description in `hint`), the
// heading, then the user's chains with an "X" each or the "None yet" line. A click replaces
// `load`; an "X" sets `remove` to the user chain's index.
void chain_preset_list(const Ui& ui, const ControlRect& list, std::span<const ChainListEntry> ready,
                       std::span<const ChainListEntry> user, std::string& hint,
                       std::optional<ChainLoadRequest>& load, std::optional<std::size_t>& remove);

// The list in a vertical scroll area over `list`, scrolled when the content is taller.
void chain_preset_scroll(const Ui& ui, const ControlRect& list, float content_height,
                         std::span<const ChainListEntry> ready, std::span<const ChainListEntry> user,
                         std::string& hint, std::optional<ChainLoadRequest>& load,
                         std::optional<std::size_t>& remove);

// A single-line field over `text` as wide as `rect`, "name this chain" in grey while empty.
// Returns whether the text changed this frame.
bool chain_name_field(const Ui& ui, std::string& text, const ControlRect& rect);

}  // namespace keld
