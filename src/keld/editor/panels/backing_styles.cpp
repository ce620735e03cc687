/*
 * Sorts style indexes by name without moving the styles, so table indexes stay valid.
 */
#include "keld/editor/panels/backing_styles.h"

#include <algorithm>
#include <numeric>

#include "keld/presets/preset_list_order.h"

namespace keld {

std::array<std::size_t, BACKING_STYLE_COUNT> backing_style_order() {
    std::array<std::size_t, BACKING_STYLE_COUNT> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Starting at the second entry keeps style 0 on top whatever its name.
    std::stable_sort(order.begin() + 1, order.end(), [](std::size_t a, std::size_t b) {
        return preset_list_order(BACKING_STYLES[a].name, BACKING_STYLES[b].name) ==
               std::strong_ordering::less;
    });
    return order;
}

}  // namespace keld
