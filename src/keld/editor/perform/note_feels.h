#pragma once
// The fifteen note feels of KELD ARP: one-click settings of how each arp note holds and slides
// (gate, glide and envelope, and the SLIDE and HOLD flags of the grid), leaving pattern, chord
// and walk alone. Also the paging of their buttons. No drawing here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "keld/editor/perform/arp_grid_field.h"

namespace keld {

struct EditorState;
class HostSetter;

// Which on steps slide after a feel.
enum class FeelSlides : std::uint8_t { Keep, All, EveryOther, None };

struct NoteFeel {
    std::string_view name, description;
    float gate, glide, attack, decay, sustain, release;  // %, ms, ms, ms, %, ms
    FeelSlides slides;
    bool clear_holds;
};

// The feels in table order. [thread-safe]
[[nodiscard]] std::span<const NoteFeel> note_feels() noexcept;

// The parameters the six numbers go to, in order.
inline constexpr std::array<std::string_view, 6> NOTE_FEEL_PARAMS{"arpgat", "arpgli", "arpatk",
                                                                  "arpdec", "arpsus", "arprel"};

// The feel's flags over a whole grid (every step, not only the played ones): HOLD cleared
// everywhere when the feel says so; SLIDE of each on step by `slides` (every other = the 2nd,
// 4th, ... on step); off steps keep their SLIDE. [thread-safe]
void apply_feel_flags(std::span<ArpStep> grid, FeelSlides slides, bool clear_holds) noexcept;

// A click on a feel: one undo step; the six parameters, one gesture each (unknown ids skipped);
// the flags walked over "arp-grid" under its write lock (skipped when it is broken); a line in
// the assistant's log. [editor-thread]
void apply_note_feel(HostSetter& setter, EditorState& state, const NoteFeel& feel);

// The feel buttons' paging: `per_page` buttons a page (at least 1) and the number of pages.
struct FeelPages {
    std::size_t per_page = 1, pages = 1;
};
// Pages for a grid of `columns` x `rows` places. [thread-safe]
[[nodiscard]] FeelPages note_feel_pages(std::size_t columns, std::size_t rows) noexcept;

}  // namespace keld
