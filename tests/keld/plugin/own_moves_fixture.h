#pragma once
// A full parameter set with its sorted id map and a reporting writer, for the steps that move
// the instance's own parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "keld/plugin/editor_setup.h"
#include "keld/plugin/keld_plugin.h"
#include "keld/plugin/midi_input.h"
#include "keld/plugin/param_index.h"

namespace keld::test_support {

struct OwnMoves {
    std::unique_ptr<KeldPlugin> plugin = keld_plugin_default();
    fw::ParamList list = plugin->param_list();
    std::vector<ParamIndexEntry> index = sorted_index(list);
    fw::OutputEvents out;

    static std::vector<ParamIndexEntry> sorted_index(const fw::ParamList& list) {
        std::vector<ParamIndexEntry> map;
        for (std::size_t i = 0; i < list.size(); ++i) map.emplace_back(list[i].id, i);
        std::stable_sort(map.begin(), map.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return map;
    }
    MidiParamWriter writer() { return {list, out, 0}; }
    std::size_t at(std::string_view id) const {
        const auto i = find_param_index(list, id);
        EXPECT_TRUE(i) << id;
        return i.value_or(0);
    }
    fw::Param& param(std::string_view id) const { return *list[at(id)].param; }
    float plain(std::string_view id) const { return param(id).unmodulated_plain(); }
    float norm(std::string_view id) const { return param(id).unmodulated_normalized(); }
    void set(std::string_view id, float plain) {
        fw::Param& p = param(id);
        p.set_normalized(static_cast<float>(p.plain_to_normalized(plain)));
    }
    void set_norm(std::string_view id, float v) { param(id).set_normalized(v); }
    // The last value reported for `id` in `out`, or NaN.
    double reported(std::string_view id) const {
        double v = NAN;
        for (const fw::Event& e : out.events())
            if (e.kind == fw::EventKind::ParamValue && e.param_index == at(id)) v = e.value;
        return v;
    }
};

}  // namespace keld::test_support
