#pragma once
// Ready copies of every section layout the audio thread may make live (chain A and B of the chain
// morph, the four scene chains, and the live layout itself for storing into a scene chain), made
// on the main thread and handed to the audio thread (framework/handover.h). The audio thread
// applies a layout by swapping lists between a copy and the persisted fields, so it never
// allocates or frees: the lists it lets go of stay in the set, and a set it lets go of is freed
// on the main thread.
//
// Each copy is tied to the generation of the field it copies; a copy whose field changed since,
// or that a swap used up, is not used: the audio thread asks for a new set and retries the switch
// on a later block.

#include <array>
#include <cstdint>

#include "framework/handover.h"
#include "keld/params/persisted_fields.h"
#include "keld/plugin/shared_state.h"
#include "keld/records/chain_side.h"

namespace keld {

inline constexpr std::size_t LAYOUT_FIELD_COUNT = 6;  // order and the five copy lists
using LayoutGenerations = std::array<std::uint64_t, LAYOUT_FIELD_COUNT>;

// One ready layout: only the six lists of `side` count (`vals` stays empty).
struct ReadyLayout {
    enum class State : std::uint8_t {
        Absent,  // its source holds no layout: nothing to apply
        Ready,   // a copy of its source as the set's generations say
        Spent,   // used up by a swap, or out of date: holds lists waiting to be freed
    };
    ChainSide side;
    State state = State::Spent;
};

// A set of ready layouts. Made on the main thread; once taken, the audio thread's own.
struct LayoutCopies {
    std::uint64_t morph_generation = 0;   // of "chain-morph"
    std::uint64_t chains_generation = 0;  // of "scene-chains"
    LayoutGenerations live_generations{};
    std::array<ReadyLayout, 2> morph;  // chain A, chain B
    std::array<ReadyLayout, SCENE_SLOTS> scene;
    ReadyLayout live;
};

// Copies of "chain-morph"'s two chains, of every scene chain, and of the live layout (order from
// the shared state), each order normalised. Gives "scene-chains" room for four slots when it has
// less (its value unchanged). Allocates; waits for the fields' locks. [main-thread]
[[nodiscard]] LayoutCopies layout_copies_make(PersistedFields& fields, const SharedState& shared);

// The generations of the six layout fields: order, copies, positions, copy options, names and
// section options. [thread-safe]
[[nodiscard]] LayoutGenerations layout_generations(const PersistedFields& fields) noexcept;

// What the live layout is an unchanged copy of, while the six fields keep `generations`.
struct LiveSource {
    enum class Kind : std::uint8_t { None, MorphSide, Scene };
    Kind kind = Kind::None;
    std::uint8_t index = 0;               // chain 0 A / 1 B, or the scene
    std::uint64_t source_generation = 0;  // of "chain-morph" or "scene-chains"
    LayoutGenerations generations{};
};

// The hand-over of sets between the main thread, which makes them, and the audio thread, which
// uses them. Sets are keyed by generation: the audio thread asks for one newer than the set in use.
class LayoutHandover {
  public:
    LayoutHandover() = default;
    LayoutHandover(const LayoutHandover&) = delete;
    LayoutHandover& operator=(const LayoutHandover&) = delete;
    // Frees every set it holds. [main-thread, the audio thread stopped]
    ~LayoutHandover();

    // Makes a set for the audio thread's next take, in place of one on its way. Allocates; waits
    // for the fields' locks. [main-thread, the audio thread stopped]
    void renew(PersistedFields& fields, const SharedState& shared);
    // Frees the set the audio thread let go of and makes the one it asks for. Allocates; waits
    // for the fields' locks; when that throws, the request stands. [main-thread]
    void serve(PersistedFields& fields, const SharedState& shared);
    // Whether the audio thread asked for `serve` since the last one. [thread-safe]
    [[nodiscard]] bool asked() const noexcept { return handover_.asked(); }

    // Takes a set that arrived once the one before it was freed; the set in use until then stays.
    // [audio-thread]
    void take() noexcept;
    // The set in use; none before the first take. [audio-thread]
    [[nodiscard]] LayoutCopies* current() noexcept {
        return current_ != nullptr ? &current_->value : nullptr;
    }
    // Asks the main thread for a set newer than the one in use, unless one is asked for already.
    // [audio-thread]
    void want() noexcept;
    // Asks for a new set when a copy in use is spent or its field changed. [audio-thread]
    void want_if_stale(const PersistedFields& fields) noexcept;

    LiveSource live;  // [audio-thread]

  private:
    fw::Handover<LayoutCopies> handover_;
    fw::HandoverBox<LayoutCopies>* current_ = nullptr;  // [audio-thread] the set in use
};

}  // namespace keld
