#include "keld/editor/presets/preset_base.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"
#include "keld/params/param_classifiers.h"

namespace keld::test_editor {
namespace {

class PresetBase : public EditorFixture, public ::testing::Test {
  protected:
    ParamSnapshot base() { return *state_->params->fields.preset_base.read(); }
    static const ParamValue* find(const ParamSnapshot& list, std::string_view id) {
        const auto it = std::ranges::find(list, id, &ParamValue::id);
        return it != list.end() ? &*it : nullptr;
    }
};

// A section's request writes that section's entries only (the logged value where the log has
// one, else the current value), keeps the other entries and adds the missing ones.
TEST_F(PresetBase, ASectionRequestUpdatesOnlyThatSection) {
    *state_->params->fields.preset_base.write() = {{"g_4", 0.1f}, {"dlyfb", 0.2f}, {"gone", 0.3f}};
    record_preset_base(*state_);  // nothing pending: nothing written
    EXPECT_EQ(base().size(), 3u);

    request_preset_base(*state_, "EQ");
    set("g_4", 0.8f);
    set("g_4", 0.7f);  // the last logged value counts
    set("dlyfb", 0.9f);
    const float f4 = param("f_4").param->unmodulated_normalized();
    record_preset_base(*state_);
    EXPECT_FALSE(state_->edit_log.is_open());

    const ParamSnapshot after = base();
    EXPECT_EQ(after[0], (ParamValue{"g_4", 0.7f}));
    EXPECT_EQ(after[1], (ParamValue{"dlyfb", 0.2f}));
    EXPECT_EQ(after[2], (ParamValue{"gone", 0.3f}));
    ASSERT_NE(find(after, "f_4"), nullptr);
    EXPECT_EQ(find(after, "f_4")->value, f4);
    for (const ParamValue& v : after)
        if (v.id != "dlyfb" && v.id != "gone") {
            EXPECT_EQ(param_section(v.id), "EQ") << v.id;
        }
    std::size_t eq_count = 0;
    for (const EditorParam& e : state_->param_list.entries) eq_count += param_section(e.id) == "EQ";
    EXPECT_EQ(after.size(), eq_count + 2);
}

}  // namespace
}  // namespace keld::test_editor
