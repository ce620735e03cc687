#pragma once
// ZT TARN's stored editor window size: the persisted field "editor-state", {"size":[w,h]} in
// logical points (760 x 520 when new). A text that does not read leaves the size as it was.
// The size is one atomic word, so the window code and the state writer see whole pairs.

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "framework/persisted.h"
#include "platform/window_fit.h"

namespace tarn {

using platform::WindowSize;

inline constexpr WindowSize TARN_WINDOW_SIZE{760, 520};

// {"size":[w,h]}. [thread-safe]
[[nodiscard]] std::string window_size_json(WindowSize size);
// The size a text holds: {"size":[w,h]} (other members skipped) or [[w,h]]. [thread-safe]
[[nodiscard]] std::expected<WindowSize, std::string> window_size_read(std::string_view text);

class EditorWindowStateField final : public fw::PersistedField {
  public:
    explicit EditorWindowStateField(WindowSize size) noexcept : size_(pack(size)) {}

    [[nodiscard]] WindowSize size() const noexcept { return unpack(size_.load(std::memory_order_acquire)); }
    void set_size(WindowSize size) noexcept { size_.store(pack(size), std::memory_order_release); }

    std::string_view key() const noexcept override { return "editor-state"; }
    std::optional<std::string> save() const override { return window_size_json(size()); }
    std::expected<void, std::string> load(std::string_view json) override;

  private:
    static constexpr std::uint64_t pack(WindowSize s) noexcept {
        return std::uint64_t{s.width} << 32 | s.height;
    }
    static constexpr WindowSize unpack(std::uint64_t v) noexcept {
        return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
    }
    std::atomic<std::uint64_t> size_;
};

}  // namespace tarn
