#include "keld/editor/core/control_registry.h"

#include <cmath>
#include <vector>

namespace keld {

namespace {

// Entries past `used` are last frames' and keep their name storage for the next registrations.
struct Registry {
    std::vector<ControlRectEntry> entries;
    std::size_t used = 0;
    std::size_t offered = 0;
};

Registry& registry() {
    thread_local Registry r;
    return r;
}

// Unicode scalar values of UTF-8 text: every byte that is not a continuation byte starts one.
std::size_t scalar_count(std::string_view text) noexcept {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return n;
}

bool name_matches(std::string_view query, std::string_view entry) noexcept {
    return scalar_count(query) >= 3 ? entry.starts_with(query) : entry == query;
}

// Comparisons with NaN are false, so a rectangle with a NaN corner is never inside.
bool inside(const ControlRect& r, const ControlRect& region) noexcept {
    const auto within = [](float v, float lo, float hi) { return lo <= v && v <= hi; };
    return within(r.x0, region.x0, region.x1) && within(r.x1, region.x0, region.x1) &&
           within(r.y0, region.y0, region.y1) && within(r.y1, region.y0, region.y1);
}

}  // namespace

void register_control_rect(std::string_view name, const ControlRect& rect) {
    if (name.empty() || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0)) return;
    Registry& r = registry();
    ++r.offered;
    if (r.used >= CONTROL_RECT_CAPACITY) return;
    if (r.used < r.entries.size()) {
        r.entries[r.used].name.assign(name);
        r.entries[r.used].rect = rect;
    } else {
        r.entries.push_back({std::string(name), rect});
    }
    ++r.used;
}

std::optional<ControlRect> find_control_rect(std::span<const std::string_view> names,
                                             const std::optional<ControlRect>& region) {
    std::optional<ControlRect> result;
    for (const std::string_view query : names) {
        for (const ControlRectEntry& e : control_rects()) {
            if (!name_matches(query, e.name) || (region && !inside(e.rect, *region))) continue;
            if (!result) {
                result = e.rect;
            } else {
                // fmin and fmax keep the result's side where the new one is NaN.
                result = ControlRect{std::fmin(result->x0, e.rect.x0), std::fmin(result->y0, e.rect.y0),
                                     std::fmax(result->x1, e.rect.x1), std::fmax(result->y1, e.rect.y1)};
            }
            break;
        }
    }
    return result;
}

void clear_control_rects() {
    Registry& r = registry();
    r.used = 0;
    r.offered = 0;
}

std::span<const ControlRectEntry> control_rects() {
    const Registry& r = registry();
    return {r.entries.data(), r.used};
}

std::size_t control_rects_offered() {
    return registry().offered;
}

}  // namespace keld
