#include <algorithm>
#include <cstdint>

#include "keld/presets/factory_preset.h"
#include "keld/presets/preset_list_order.h"
#include "keld/state/preset_rename.h"
#include "platform/text.h"

namespace keld {
namespace {

constexpr std::array<std::string_view, 9> CATEGORY_ORDER{
    "HQ",         "Signature Styles", "Moods",  "Hooks & Ad-libs", "Creative", "Synth & Vintage",
    "Modulation", "Movie FX",         "Utility"};

}  // namespace

int category_rank(std::string_view category) noexcept {
    const auto it = std::ranges::find(CATEGORY_ORDER, category);
    return it == CATEGORY_ORDER.end() ? -1 : static_cast<int>(it - CATEGORY_ORDER.begin());
}

bool factory_preset_less(const FactoryPreset& a, const FactoryPreset& b) {
    const bool a_init = a.name == "Init", b_init = b.name == "Init";
    if (a_init != b_init) return a_init;
    const int ra = category_rank(a.category), rb = category_rank(b.category);
    if (ra != rb) return ra < rb;
    return name_less(a.name, b.name);
}

std::span<const FactoryPreset* const> factory_preset_list() {
    // Built once and never freed: lists taken from it stay valid until the process ends.
    static const auto* const list = [] {
        auto* sorted = new std::vector<const FactoryPreset*>();
        sorted->reserve(FACTORY_PRESETS.size());
        for (const FactoryPreset& p : FACTORY_PRESETS) sorted->push_back(&p);
        std::ranges::stable_sort(*sorted, [](const FactoryPreset* a, const FactoryPreset* b) {
            return factory_preset_less(*a, *b);
        });
        return sorted;
    }();
    return *list;
}

const FactoryPreset* find_factory_preset(std::string_view name) noexcept {
    if (name.empty()) return nullptr;
    const std::string_view wanted = preset_rename_current(name).value_or(name);
    const auto it = std::ranges::find_if(FACTORY_PRESETS, [wanted](const FactoryPreset& p) {
        return platform::ascii_iequals(p.name, wanted);
    });
    return it == FACTORY_PRESETS.end() ? nullptr : &*it;
}

}  // namespace keld
