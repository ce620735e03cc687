#pragma once
// Ready copies of every section layout the audio thread may make live (chain A and B of the chain
// morph, the four scene chains, and the live layout itself for storing into a scene chain), made
// on the main thread and handed to the audio thread by an atomic exchange. The audio thread
// applies a layout by swapping lists between a copy and the persisted fields, so it never
// allocates or frees: the lists it lets go of stay in the set, and a set it lets go of is freed
// on the main thread.
//
// Each copy is tied to the generation of the field it copies; a copy whose field changed since,
// or that a swap used up, is not used: the audio thread asks for a new set and retries the switch
// on a later block.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "keld/params/persisted_fields.h"
#include "keld/plugin/shared_state.h"
#include "keld/state/chain_side.h"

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
[[nodiscard]] std::unique_ptr<LayoutCopies> layout_copies_make(PersistedFields& fields,
                                                               const SharedState& shared);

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

// The exchange between the main thread, which makes sets, and the audio thread, which uses them.
class LayoutHandover {
  public:
    LayoutHandover() = default;
    LayoutHandover(const LayoutHandover&) = delete;
    LayoutHandover& operator=(const LayoutHandover&) = delete;
    // Frees every set it holds. [main-thread, the audio thread stopped]
    ~LayoutHandover();

    // Frees the set the audio thread let go of. [main-thread]
    void collect() noexcept;
    // Offers `copies` to the audio thread in place of a set not yet taken (freed here) and
    // clears the audio thread's request. [main-thread]
    void post(std::unique_ptr<LayoutCopies> copies) noexcept;
    // True once after the audio thread asked for a new set. [main-thread]
    [[nodiscard]] bool take_request() noexcept { return wanted_.exchange(false, std::memory_order_acq_rel); }

    // Takes a posted set once the one before it was collected; the set in use until then stays.
    // [audio-thread]
    void take() noexcept;
    // The set in use; none before the first take. [audio-thread]
    [[nodiscard]] LayoutCopies* current() noexcept { return current_; }
    // Asks the main thread for a new set. [audio-thread]
    void want() noexcept {
        if (!wanted_.exchange(true, std::memory_order_acq_rel)) newly_wanted_ = true;
    }
    // True once after `want` raised a request, for the caller to ask the host for a main-thread
    // call. [audio-thread]
    [[nodiscard]] bool take_new_request() noexcept { return std::exchange(newly_wanted_, false); }
    // Asks for a new set when a copy in use is spent or its field changed. [audio-thread]
    void want_if_stale(const PersistedFields& fields) noexcept;

    LiveSource live;  // [audio-thread]

  private:
    std::atomic<LayoutCopies*> incoming_{nullptr};
    std::atomic<LayoutCopies*> spent_{nullptr};
    std::atomic<bool> wanted_{false};
    LayoutCopies* current_ = nullptr;
    bool newly_wanted_ = false;
};

}  // namespace keld
