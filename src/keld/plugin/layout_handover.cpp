// Index
// - [SECTION] Making a set
// - [SECTION] Exchange

#include "keld/plugin/layout_handover.h"

#include <algorithm>
#include <utility>

#include "keld/records/section_order.h"

namespace keld {

// [SECTION] Making a set

namespace {

ReadyLayout ready_copy(const ChainSide& side) {
    const ChainOrder order = normalize_order(side.order);
    ReadyLayout r{.side = {.order = std::vector<std::uint8_t>(order.begin(), order.end()),
                           .tabs = side.tabs,
                           .at = side.at,
                           .opts = side.opts,
                           .names = side.names,
                           .sec_opts = side.sec_opts},
                  .state = ReadyLayout::State::Ready};
    return r;
}

ReadyLayout ready_copy(const std::optional<ChainSide>& side) {
    return side ? ready_copy(*side) : ReadyLayout{.state = ReadyLayout::State::Absent};
}

}  // namespace

LayoutGenerations layout_generations(const PersistedFields& f) noexcept {
    return {f.chain_order.generation(),          f.section_copies.generation(),
            f.section_copies_at.generation(),    f.section_copies_opts.generation(),
            f.section_copies_names.generation(), f.section_opts.generation()};
}

LayoutCopies layout_copies_make(PersistedFields& f, const SharedState& shared) {
    LayoutCopies c;
    if (const auto morph = f.chain_morph.read()) {
        c.morph_generation = f.chain_morph.generation();  // steady while the lock is held
        c.morph = {ready_copy(morph->a), ready_copy(morph->b)};
    }
    bool roomy = true;
    if (const auto chains = f.scene_chains.read()) roomy = chains->capacity() >= SCENE_SLOTS;
    if (!roomy) {
        // A switch may fill any of the four slots; the audio thread cannot grow the list.
        if (auto chains = f.scene_chains.write()) chains->reserve(SCENE_SLOTS);
    }
    if (const auto chains = f.scene_chains.read()) {
        c.chains_generation = f.scene_chains.generation();
        for (std::size_t s = 0; s < SCENE_SLOTS; ++s)
            c.scene[s] = s < chains->size() ? ready_copy((*chains)[s])
                                            : ReadyLayout{.state = ReadyLayout::State::Absent};
    }
    // The six layout fields read together, as a switch writes them.
    const auto tabs = f.section_copies.read();
    const auto at = f.section_copies_at.read();
    const auto opts = f.section_copies_opts.read();
    const auto names = f.section_copies_names.read();
    const auto sec_opts = f.section_opts.read();
    const auto order = f.chain_order.read();
    if (tabs && at && opts && names && sec_opts && order) {
        ChainSide live{.tabs = *tabs, .at = *at, .opts = *opts, .names = *names, .sec_opts = *sec_opts};
        for (std::size_t i = 0; i < ORDER_LENGTH; ++i)
            live.order.push_back(shared.chain_order[i].load(std::memory_order_relaxed));
        c.live = ready_copy(live);
        c.live_generations = layout_generations(f);
    }
    return c;
}

// [SECTION] Exchange

LayoutHandover::~LayoutHandover() {
    delete std::exchange(current_, nullptr);
}

void LayoutHandover::renew(PersistedFields& f, const SharedState& shared) {
    // A generation never asked for before: a set on its way is out of date and freed.
    handover_.ask(std::max(handover_.wanted(), handover_.held()) + 1);
    serve(f, shared);
}

void LayoutHandover::serve(PersistedFields& f, const SharedState& shared) {
    handover_.serve([&](std::uint64_t) { return layout_copies_make(f, shared); });
}

void LayoutHandover::take() noexcept {
    fw::HandoverBox<LayoutCopies>* fresh = handover_.take();
    if (fresh == nullptr) return;
    // The set let go of goes back to be freed: the audio thread frees nothing itself.
    if (fw::HandoverBox<LayoutCopies>* old = std::exchange(current_, fresh)) handover_.give_back(old);
}

void LayoutHandover::want() noexcept {
    // One set asked for at a time: until it arrives it answers every want.
    if (handover_.wanted() == handover_.held()) handover_.ask(handover_.held() + 1);
}

void LayoutHandover::want_if_stale(const PersistedFields& f) noexcept {
    const LayoutCopies* c = current();
    const auto spent = [](const ReadyLayout& r) { return r.state == ReadyLayout::State::Spent; };
    if (c == nullptr || c->morph_generation != f.chain_morph.generation() ||
        c->chains_generation != f.scene_chains.generation() || c->live_generations != layout_generations(f) ||
        std::ranges::any_of(c->morph, spent) || std::ranges::any_of(c->scene, spent) || spent(c->live))
        want();
}

}  // namespace keld
