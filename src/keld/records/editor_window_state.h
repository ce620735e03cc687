#pragma once
// The editor window's shared record: its stored logical size (the persisted field
// "editor-state"), the user's scale factor and whether the window is open.
//
// Every member is an atomic cell: the size is one 64-bit word, so a reader always sees a whole
// pair; the scale is one 32-bit value; the open flag is written by the window shell and read by
// the audio thread once per block. One record per parameter set, shared by reference count with
// the window shell and the plug-in's audio side.
//
// JSON form: {"size":[width,height]}. Reading also takes [[width,height]]; in the object form
// "size" is required once, members of other names are skipped however often they appear.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/persisted.h"
#include "platform/window_fit.h"

namespace keld {

using platform::WindowSize;

inline constexpr float MIN_WINDOW_SCALE = 0.5f;
inline constexpr float MAX_WINDOW_SCALE = 2.0f;

class EditorWindowState {
  public:
    explicit EditorWindowState(WindowSize size) noexcept : size_(pack(size)) {}
    EditorWindowState(const EditorWindowState&) = delete;
    EditorWindowState& operator=(const EditorWindowState&) = delete;

  private:
    friend WindowSize window_state_size(const EditorWindowState&) noexcept;
    friend void window_state_set_size(EditorWindowState&, WindowSize) noexcept;
    friend float window_state_scale(const EditorWindowState&) noexcept;
    friend void window_state_set_scale(EditorWindowState&, float) noexcept;
    friend bool window_state_is_open(const EditorWindowState&) noexcept;
    friend void window_state_set_open(EditorWindowState&, bool) noexcept;

    static constexpr std::uint64_t pack(WindowSize s) noexcept {
        return std::uint64_t{s.width} << 32 | s.height;
    }

    std::atomic<std::uint64_t> size_;
    std::atomic<float> scale_{1.0f};
    std::atomic<bool> open_{false};
};

// A new record: that size, scale 1.0, closed. Allocates. [main-thread]
[[nodiscard]] std::shared_ptr<EditorWindowState> window_state_from_size(std::uint32_t width,
                                                                        std::uint32_t height);

// The stored size, as one pair. [thread-safe]
[[nodiscard]] WindowSize window_state_size(const EditorWindowState& state) noexcept;
void window_state_set_size(EditorWindowState& state, WindowSize size) noexcept;
// Copies only the size read from "editor-state" into the live record. [thread-safe]
void window_state_restore_size(EditorWindowState& state, WindowSize stored) noexcept;
// The user scale; every store clamps it into 0.5..2.0 (NaN stores 1.0). [thread-safe]
[[nodiscard]] float window_state_scale(const EditorWindowState& state) noexcept;
void window_state_set_scale(EditorWindowState& state, float scale) noexcept;
// True while the editor window exists; set by the window shell. [thread-safe]
[[nodiscard]] bool window_state_is_open(const EditorWindowState& state) noexcept;
void window_state_set_open(EditorWindowState& state, bool open) noexcept;

// The "editor-state" text of a size: {"size":[width,height]}. [thread-safe]
[[nodiscard]] std::string window_state_json(WindowSize size);
// The size an "editor-state" text holds; the error says what was wrong. [thread-safe]
[[nodiscard]] std::expected<WindowSize, std::string> window_state_read(std::string_view text);

// The persisted field "editor-state" over a shared record: saving writes the stored size,
// loading a text that reads replaces only the size; a text that fails leaves the record as it
// was. The record has no lock: its cells are atomic. [main-thread]
class EditorWindowStateField final : public fw::PersistedField {
  public:
    EditorWindowStateField(std::string key, std::shared_ptr<EditorWindowState> state)
        : key_(std::move(key)), state_(std::move(state)) {}

    // The shared record, for the window shell and the audio side. [thread-safe]
    [[nodiscard]] const std::shared_ptr<EditorWindowState>& state() const noexcept { return state_; }

    std::string_view key() const noexcept override { return key_; }
    std::optional<std::string> save() const override;
    std::expected<void, std::string> load(std::string_view json) override;

  private:
    std::string key_;
    std::shared_ptr<EditorWindowState> state_;
};

}  // namespace keld
