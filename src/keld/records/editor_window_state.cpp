/*
 * Keeps the editor window's size, scale and open flag in atomic cells, and converts the size to
 * and from its JSON text. Each getter does one atomic load and each setter one store, so values
 * fetched by separate calls are not a joint snapshot. Loading goes through window_state_read and
 * read_size_pair before the shared record is touched; saving takes the size and formats it. Scale
 * and open flag are not part of the text.
 */
#include "keld/records/editor_window_state.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "keld/records/json_codec.h"

namespace keld {

namespace {

using SizePair = std::tuple<std::uint32_t, std::uint32_t>;

std::expected<WindowSize, std::string> read_size_pair(const JsonNode& node) {
    // Sizes are written as plain digits: a minus sign is refused even on zero.
    for (const JsonNode& item : node.items) {
        // The u32 codec would accept "-0", since its magnitude 0 is within range; only `flag`
        // still shows the minus.
        if (item.kind == JsonNode::Kind::integer && item.flag)
            return std::unexpected(fmt::format("size: invalid value: {}, expected u32", json_describe(item)));
    }
    auto pair = JsonCodec<SizePair>::read(node);
    // The codec's path starts at the element, so a bad height at "[1]" is reported as "size[1]".
    if (!pair) return std::unexpected(json_error_in_member(std::move(pair.error()), "size").describe());
    return WindowSize{std::get<0>(*pair), std::get<1>(*pair)};
}

}  // namespace

// [SECTION] Record

std::shared_ptr<EditorWindowState> window_state_from_size(std::uint32_t width, std::uint32_t height) {
    return std::make_shared<EditorWindowState>(WindowSize{width, height});
}

WindowSize window_state_size(const EditorWindowState& state) noexcept {
    // A single load keeps width and height from the same store. Width is the high half: 800 x 600
    // is held as 800 << 32 | 600, and the cast of the whole word keeps just the low 32 bits, the
    // height.
    const std::uint64_t packed = state.size_.load(std::memory_order_acquire);
    return {static_cast<std::uint32_t>(packed >> 32), static_cast<std::uint32_t>(packed)};
}

void window_state_set_size(EditorWindowState& state, WindowSize size) noexcept {
    state.size_.store(EditorWindowState::pack(size), std::memory_order_release);
}

void window_state_restore_size(EditorWindowState& state, WindowSize stored) noexcept {
    window_state_set_size(state, stored);
}

float window_state_scale(const EditorWindowState& state) noexcept {
    return state.scale_.load(std::memory_order_acquire);
}

void window_state_set_scale(EditorWindowState& state, float scale) noexcept {
    // A NaN scale would reach every size computed from it: take the neutral 1.0.
    const float clamped = std::isnan(scale) ? 1.0f : std::clamp(scale, MIN_WINDOW_SCALE, MAX_WINDOW_SCALE);
    // std::clamp would hand a NaN back unchanged, as its comparisons are all false, hence the
    // separate test before this store.
    state.scale_.store(clamped, std::memory_order_release);
}

bool window_state_is_open(const EditorWindowState& state) noexcept {
    return state.open_.load(std::memory_order_acquire);
}

void window_state_set_open(EditorWindowState& state, bool open) noexcept {
    state.open_.store(open, std::memory_order_release);
}

// [SECTION] JSON form

std::string window_state_json(WindowSize size) {
    // Doubled braces are fmt's escape for literal ones: 800 x 600 gives {"size":[800,600]}.
    return fmt::format(R"({{"size":[{},{}]}})", size.width, size.height);
}

std::expected<WindowSize, std::string> window_state_read(std::string_view text) {
    // Skipped members may repeat; "size" may not, which is checked below.
    auto node = json_parse(text, FIELD_MAX_DEPTH, JsonRepeats::allowed);
    if (!node) return std::unexpected(std::move(node.error()));
    if (node->kind == JsonNode::Kind::array) {
        // The outer array stands for the record, so [[800,600]] passes while a bare [800,600] has
        // two elements and fails here.
        if (node->items.size() != 1)
            return std::unexpected(
                json_invalid_length(node->items.size(), "struct EditorWindowState with 1 element")
                    .describe());
        return read_size_pair(node->items[0]);
    }
    if (node->kind != JsonNode::Kind::object)
        return std::unexpected(json_invalid_type(*node, "struct EditorWindowState").describe());
    const JsonNode* size = nullptr;
    // `keys` and `items` run in parallel, so one index serves both. The value is read only after
    // the loop, so a repeated "size" is reported even if the first one is malformed.
    for (std::size_t m = 0; m < node->keys.size(); ++m) {
        if (node->keys[m] != "size") continue;
        if (size) return std::unexpected(std::string("duplicate field `size`"));
        size = &node->items[m];
    }
    if (!size) return std::unexpected(std::string("missing field `size`"));
    return read_size_pair(*size);
}

// [SECTION] Persisted field

std::optional<std::string> EditorWindowStateField::save() const {
    return window_state_json(window_state_size(*state_));
}

std::expected<void, std::string> EditorWindowStateField::load(std::string_view json) {
    auto size = window_state_read(json);
    // Returning before the restore is what leaves the record as it was when the text fails.
    if (!size) return std::unexpected(key_ + ": " + size.error());
    window_state_restore_size(*state_, *size);
    return {};
}

}  // namespace keld
