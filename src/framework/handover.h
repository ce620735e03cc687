#pragma once
// Hand-over of objects the audio thread must neither allocate nor free: the main thread builds one
// into a box, the audio thread takes the box and swaps its value with what it held (or keeps the
// box), and hands back a box holding what it let go of, which the main thread frees.
//
// Each box carries a key, and the audio side records the key of what it holds. A hand-over is used
// one of two ways:
// - asked for: the audio side asks for the key of what it needs (an effect kind, the generation of
//   a set of copies), and the main side builds a box for that key when the audio side neither holds
//   it nor has one on its way;
// - posted: the main side sends values unasked, numbered 1, 2, ... as they are posted; a post
//   replaces one not yet taken.
// A box built for a key other than the one asked for, or for the key already held, or a post not
// newer than the one held, is never swapped in: it goes straight back.
//
// Each cell holds at most one box and is written only while empty (by its one writer) or emptied
// with an exchange, so nothing waits and no box is lost. The audio side takes nothing while the box
// it handed back last waits to be freed; while a box is on its way it keeps running on what it holds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace fw {

template <class T>
struct HandoverBox {
    std::uint64_t key = 0;  // what `value` was built for, or the post's number; never changes
    T value{};
};

template <class T>
class Handover {
  public:
    using Box = HandoverBox<T>;

    // Holding what `held` stands for and asking for nothing else. [main-thread]
    explicit Handover(std::uint64_t held = 0) noexcept : wanted_(held), held_(held) {}
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;
    // Frees the boxes on their way; what the audio side took is its owner's. [main-thread, the
    // audio side stopped]
    ~Handover() {
        delete offered_.load();
        delete spent_.load();
    }

    // [SECTION] Audio side: never allocates, frees or waits

    // Asks for what `key` stands for. True when the key asked for changed, which also asks for a
    // visit of the main side. [audio-thread; main-thread while the audio side is stopped]
    bool ask(std::uint64_t key) noexcept {
        if (wanted_.load(std::memory_order_relaxed) == key) return false;
        wanted_.store(key, std::memory_order_release);
        asked_.store(true, std::memory_order_release);
        return true;
    }

    // The box built for the key asked for, once it has arrived and the box handed back last was
    // freed; from here the audio side holds its key. The caller swaps the value in (or keeps the
    // box) and hands back a box with what it let go of. [audio-thread]
    [[nodiscard]] Box* take() noexcept {
        Box* box = claim();
        if (box == nullptr) return nullptr;
        const std::uint64_t key = wanted_.load(std::memory_order_relaxed);
        return accept(box, box->key == key && held_.load(std::memory_order_relaxed) != key);
    }

    // The latest post, once it has arrived and the box handed back last was freed; from here the
    // audio side holds its number. As `take`. [audio-thread]
    [[nodiscard]] Box* take_posted() noexcept {
        Box* box = claim();
        if (box == nullptr) return nullptr;
        return accept(box, box->key > held_.load(std::memory_order_relaxed));
    }

    // Hands `box`, taken before and now holding what the audio side let go of, back to be freed,
    // and asks for a visit of the main side. At most one box per box taken. [audio-thread]
    void give_back(Box* box) noexcept {
        spent_.store(box, std::memory_order_release);
        asked_.store(true, std::memory_order_release);
    }

    // The audio side holds what `key` stands for without a box (nothing, say). [audio-thread]
    void hold(std::uint64_t key) noexcept { held_.store(key, std::memory_order_release); }

    // [SECTION] Either side

    // The key of what the audio side holds. [thread-safe]
    [[nodiscard]] std::uint64_t held() const noexcept { return held_.load(std::memory_order_acquire); }
    // The key the audio side asks for. [thread-safe]
    [[nodiscard]] std::uint64_t wanted() const noexcept { return wanted_.load(std::memory_order_acquire); }
    // Whether the audio side asked for a visit (`serve`) since the last one. [thread-safe]
    [[nodiscard]] bool asked() const noexcept { return asked_.load(std::memory_order_acquire); }

    // [SECTION] Main side

    // Frees the box the audio side handed back. [main-thread]
    void collect() noexcept { delete spent_.exchange(nullptr, std::memory_order_acq_rel); }

    // Frees what came back, and a box on its way for another key than the one asked for, and
    // builds, with `build(key)` returning a T, the box for the key asked for when the audio side
    // neither holds it nor has it on its way. Allocates; when `build` throws, the request stands.
    // [main-thread]
    template <class Build>
    void serve(Build&& build) {
        // Read-modify-write: either this visit sees the request the audio side made (and its key),
        // or the audio side's flag comes after it and asks for the next visit.
        asked_.exchange(false, std::memory_order_acq_rel);
        collect();
        const std::uint64_t key = wanted_.load(std::memory_order_acquire);
        const std::uint64_t held = held_.load(std::memory_order_acquire);
        // The audio side takes a box only through the exchange, and returns it through `spent_`,
        // which only this thread empties: a box seen here stays alive while it is read.
        if (Box* offered = offered_.load(std::memory_order_acquire)) {
            if (offered->key == key && held != key) return;
            delete offered_.exchange(nullptr, std::memory_order_acq_rel);
        }
        if (held == key) return;
        std::unique_ptr<Box> fresh;
        try {
            fresh = std::make_unique<Box>(Box{key, build(key)});
        } catch (...) {
            asked_.store(true, std::memory_order_release);
            throw;
        }
        Box* expected = nullptr;
        if (offered_.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel))
            fresh.release();
    }

    // Frees what came back and posts `value` in place of a post not yet taken (freed here).
    // Allocates. [main-thread]
    void post(T value) {
        auto box = std::make_unique<Box>(Box{posts_ + 1, std::move(value)});
        ++posts_;
        collect();
        delete offered_.exchange(box.release(), std::memory_order_acq_rel);
    }

  private:
    // The offered box, unless none is there or the box handed back last still waits.
    Box* claim() noexcept {
        if (offered_.load(std::memory_order_acquire) == nullptr ||
            spent_.load(std::memory_order_acquire) != nullptr)
            return nullptr;
        return offered_.exchange(nullptr, std::memory_order_acq_rel);
    }
    // `box` when `fresh`, now held; else straight back.
    Box* accept(Box* box, bool fresh) noexcept {
        if (!fresh) {
            give_back(box);
            return nullptr;
        }
        held_.store(box->key, std::memory_order_release);
        return box;
    }

    std::atomic<std::uint64_t> wanted_{0};  // [audio side] the key it asks for
    std::atomic<std::uint64_t> held_{0};    // [audio side] the key of what it holds
    std::atomic<Box*> offered_{nullptr};    // [main side fills] a box built or posted
    std::atomic<Box*> spent_{nullptr};      // [audio side fills] what it let go of, to free
    std::atomic<bool> asked_{false};        // [audio side sets] visit me
    std::uint64_t posts_ = 0;               // [main side] posts made
};

}  // namespace fw
