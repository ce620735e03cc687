#pragma once
// Hand-over of large buffers between the main thread, which builds and frees them, and the thread
// that runs the engine, which must never allocate or free: the engine thread says which buffers it
// wants (a key), the main thread builds them into a box, the engine thread swaps the box's contents
// with what it held and hands the box, now holding the old contents, back to be freed.
//
// Each cell holds at most one box and is written only while empty (by its one writer) or emptied
// with an exchange, so nothing waits and no box is lost. While a box is on its way the engine
// keeps running on what it holds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace keld {

template <class T>
struct HandoverBox {
    std::uint64_t key = 0;  // what the contents were built for; never changes
    T value{};
};

template <class T>
struct Handover {
    std::atomic<std::uint64_t> wanted{0};         // [engine thread] the key it asks for
    std::atomic<std::uint64_t> held{0};           // [engine thread] the key of what it holds
    std::atomic<HandoverBox<T>*> built{nullptr};  // [main thread fills] fresh contents
    std::atomic<HandoverBox<T>*> spent{nullptr};  // [engine thread fills] old contents to free
    std::atomic<bool> asked{false};               // [engine thread sets] serve me

    Handover() = default;
    explicit Handover(std::uint64_t holding) noexcept : wanted(holding), held(holding) {}
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;
    ~Handover() {
        delete built.load();
        delete spent.load();
    }
};

// Engine side, each block: asks for `key`. Returns the box built for it when one has arrived and
// the spent cell is free; the caller swaps its contents in and then calls `handover_spend`. A box
// built for another key goes straight back. Never allocates, frees or waits. [engine thread]
template <class T>
HandoverBox<T>* handover_take(Handover<T>& h, std::uint64_t key) noexcept {
    if (h.wanted.load(std::memory_order_relaxed) != key) {
        h.wanted.store(key, std::memory_order_release);
        h.asked.store(true, std::memory_order_release);
    }
    if (h.built.load(std::memory_order_acquire) == nullptr ||
        h.spent.load(std::memory_order_acquire) != nullptr)
        return nullptr;
    HandoverBox<T>* box = h.built.exchange(nullptr, std::memory_order_acq_rel);
    if (box == nullptr) return nullptr;
    if (box->key != key || h.held.load(std::memory_order_relaxed) == key) {
        h.spent.store(box, std::memory_order_release);
        h.asked.store(true, std::memory_order_release);
        return nullptr;
    }
    return box;
}

// Engine side: `box`, taken from `handover_take`, now holds the old contents; the engine holds
// what `box` was built for. [engine thread]
template <class T>
void handover_spend(Handover<T>& h, HandoverBox<T>* box) noexcept {
    h.held.store(box->key, std::memory_order_release);
    h.spent.store(box, std::memory_order_release);
    h.asked.store(true, std::memory_order_release);
}

// Engine side: the engine already holds what `key` needs (nothing, say), without a box. [engine thread]
template <class T>
void handover_hold(Handover<T>& h, std::uint64_t key) noexcept {
    h.held.store(key, std::memory_order_release);
}

// Main side: frees what came back and builds what the engine asks for and does not hold, with
// `build(key)` returning a T. Allocates; when that throws, the request stands. [main-thread]
template <class T, class Build>
void handover_serve(Handover<T>& h, Build&& build) {
    // Read-modify-write: either this visit sees the request the engine thread made (and its key),
    // or the engine thread's flag comes after it and asks for the next visit.
    h.asked.exchange(false, std::memory_order_acq_rel);
    delete h.spent.exchange(nullptr, std::memory_order_acq_rel);
    const std::uint64_t key = h.wanted.load(std::memory_order_acquire);
    const std::uint64_t held = h.held.load(std::memory_order_acquire);
    // The engine takes a box only through the exchange, and returns it through `spent`, which only
    // this thread empties: a box seen here stays alive while it is read.
    if (HandoverBox<T>* offered = h.built.load(std::memory_order_acquire)) {
        if (offered->key == key && held != key) return;
        delete h.built.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (held == key) return;
    std::unique_ptr<HandoverBox<T>> fresh;
    try {
        fresh = std::make_unique<HandoverBox<T>>(HandoverBox<T>{key, build(key)});
    } catch (...) {
        h.asked.store(true, std::memory_order_release);
        throw;
    }
    HandoverBox<T>* expected = nullptr;
    if (h.built.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) fresh.release();
}

// Whether the engine side asked for a visit since the last one. [thread-safe]
template <class T>
bool handover_asked(const Handover<T>& h) noexcept {
    return h.asked.load(std::memory_order_acquire);
}

}  // namespace keld
