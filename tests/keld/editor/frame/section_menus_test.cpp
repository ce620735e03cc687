#include "keld/editor/frame/section_menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "../toolkit/controls_fixture.h"

namespace keld::test_editor {
namespace {

constexpr float MENU_X = 100.0f, MENU_Y = 100.0f;
constexpr float AWAY = 900.0f;

// A menu body in a popup opened at (100, 100). Items are found by hovering down the popup's
// left side and noting which widget id takes the pointer.
class SectionMenus : public ControlsFixture, public ::testing::Test {
  protected:
    using Body = std::function<void()>;

    SectionMenus() {
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    }

    // One frame of `menu` inside the popup, then the ids of the widgets looked for.
    void draw(const Input& input, const Body& menu) {
        frame(input, [&] {
            if (open_next_) ImGui::OpenPopup("menu");
            open_next_ = false;
            open_ = ImGui::BeginPopup("menu");
            if (!open_) return;
            menu();
            ImGui::EndPopup();
        });
        // Widget ids as the popup's window makes them: the text hashed on the window's id, or on
        // the id of the scope pushed inside it.
        const ImGuiWindow* window = ImGui::FindWindowByName(fmt::format("##Popup_{:08x}", POPUP).c_str());
        for (auto& [name, item] : items_) {
            const ImGuiID seed = window == nullptr    ? 0
                                 : item.scope.empty() ? window->ID
                                                      : ImHashStr(item.scope.c_str(), 0, window->ID);
            item.id = window == nullptr ? 0 : ImHashStr(name.c_str(), 0, seed);
        }
        hovered_ = GImGui->HoveredId;
        ++state_->frame_count;
    }
    void open(const Body& menu) {
        open_next_ = true;
        draw({.x = MENU_X, .y = MENU_Y}, menu);
        draw({.x = AWAY, .y = AWAY}, menu);
    }
    void look_for(const std::string& name, const std::string& scope = {}) { items_[name] = {scope, 0, {}}; }
    // Hovers down the popup in 3-point steps, at five distances from its left; where each
    // looked-for item was found first.
    void sweep(const Body& menu) {
        for (auto& [name, item] : items_) item.at.reset();
        for (const float dx : {16.0f, 40.0f, 70.0f, 100.0f, 130.0f}) {
            for (float y = MENU_Y; y < MENU_Y + 420.0f; y += 3.0f) {
                draw({.x = MENU_X + dx, .y = y}, menu);
                for (auto& [name, item] : items_)
                    if (!item.at && item.id != 0 && hovered_ == item.id) item.at = ImVec2(MENU_X + dx, y);
            }
        }
        draw({.x = AWAY, .y = AWAY}, menu);
    }
    // Hover, press, release, and one frame more: a popup closed by the click is gone by then.
    void click_at(ImVec2 p, const Body& menu) {
        draw({.x = p.x, .y = p.y}, menu);
        draw({.x = p.x, .y = p.y, .down = true}, menu);
        draw({.x = p.x, .y = p.y}, menu);
        draw({.x = p.x, .y = p.y}, menu);
    }
    std::optional<ImVec2> at(const std::string& name) { return items_.at(name).at; }
    void click(const std::string& name, const Body& menu) {
        const auto p = at(name);
        ASSERT_TRUE(p.has_value()) << name;
        click_at(*p, menu);
    }

    bool open_ = false;

  private:
    struct Item {
        std::string scope;
        ImGuiID id = 0;
        std::optional<ImVec2> at;
    };
    std::map<std::string, Item> items_;
    bool open_next_ = false;
    // The popup "menu" opened in the fixture's panel window.
    const ImGuiID POPUP = ImHashStr("menu", 0, ImHashStr("##panel"));
    ImGuiID hovered_ = 0;
};

TEST_F(SectionMenus, SectionsWithoutOptionsShowNeitherOptionsNorDuplicate) {
    SectionMenuOutcome out{.title = "TUNE"};
    const Body menu = [&] { section_tab_menu(ui_, *state_, out); };
    look_for("Lock the order");
    look_for("Duplicate TUNE");
    look_for("PARALLEL", "secopts/TUNE");
    open(menu);
    sweep(menu);
    EXPECT_FALSE(at("Duplicate TUNE"));
    EXPECT_FALSE(at("PARALLEL"));
    click("Lock the order", menu);
    EXPECT_TRUE(out.toggle_lock);
    EXPECT_FALSE(open_) << "Lock the order closes the menu";
}

TEST_F(SectionMenus, OptionsStayOpenAndDuplicateCloses) {
    SectionMenuOutcome out{.title = "EQ", .has_options = true, .duplicate_target = 0};
    const Body menu = [&] { section_tab_menu(ui_, *state_, out); };
    look_for("PARALLEL", "secopts/EQ");
    look_for("SIDE", "secopts/EQ");
    look_for("Duplicate EQ");
    open(menu);
    sweep(menu);
    click("PARALLEL", menu);
    sweep(menu);  // the level slider moved what lies below
    click("SIDE", menu);
    EXPECT_TRUE(out.options.parallel);
    EXPECT_EQ(out.options.chan, static_cast<std::uint8_t>(CopyChannel::Side));
    EXPECT_TRUE(open_);
    EXPECT_FALSE(out.duplicate);

    click("Duplicate EQ", menu);
    EXPECT_EQ(out.duplicate, (DuplicateRequest{0, false, 0}));
    EXPECT_FALSE(open_);
}

TEST_F(SectionMenus, CopyNameCommitsOnEnterOrWithASwatchAndOutlivesTheMenu) {
    CopyMenuOutcome out{.title = "EQ 2", .copy = {0, 0}, .copy_index = 3};
    const Body menu = [&] { copy_tab_menu(ui_, *state_, out); };
    look_for("##name", "copyname/0/0");
    look_for("Delete EQ 2");
    look_for("Freeze EQ 2");
    look_for("Unfreeze EQ 2");
    open(menu);
    sweep(menu);
    ASSERT_TRUE(at("##name"));
    EXPECT_TRUE(at("Freeze EQ 2"));

    // Click into the field past its text (it starts as the title), type, press Enter.
    click_at({MENU_X + 150.0f, at("##name")->y}, menu);
    ImGui::GetIO().AddInputCharactersUTF8(" Air");
    draw({.x = AWAY, .y = AWAY}, menu);
    EXPECT_FALSE(out.rename) << "no commit while typing";
    ImGui::GetIO().KeysDown[ImGuiKey_Enter] = true;
    draw({.x = AWAY, .y = AWAY}, menu);
    ImGui::GetIO().KeysDown[ImGuiKey_Enter] = false;
    EXPECT_EQ(out.rename, (CopyRenameRequest{"EQ 2 Air", KEEP_COPY_COLOUR}));
    EXPECT_TRUE(open_);

    // Swatch 3 sits 3 x 16 points right of the first, on the row under the field.
    out.rename.reset();
    const ImVec2 field = *at("##name");
    bool clicked_swatch = false;
    for (float dy = 20.0f; dy < 48.0f && !clicked_swatch; dy += 2.0f) {
        click_at({ImGui::GetStyle().WindowPadding.x + MENU_X + 3 * 16.0f + 8.0f, field.y + dy}, menu);
        clicked_swatch = out.rename.has_value();
    }
    EXPECT_EQ(out.rename, (CopyRenameRequest{"EQ 2 Air", 3}));

    click("Delete EQ 2", menu);
    EXPECT_EQ(out.remove, 3u);
    EXPECT_FALSE(open_);
    EXPECT_EQ(state_->copy_name_texts[0], "EQ 2 Air");

    // Frozen: the entry reads Unfreeze.
    *state_->params->fields.copy_frozen.write() = {{0, 0, {}}};
    open(menu);
    sweep(menu);
    EXPECT_FALSE(at("Freeze EQ 2"));
    EXPECT_TRUE(at("Unfreeze EQ 2"));
}

}  // namespace
}  // namespace keld::test_editor
