// ZT TARN's page on a headless Dear ImGui context: what a user's clicks, drags and typing do
// to the parameters (through recorded host gestures), the graph's geometry and curve cache,
// and the texts.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_user_folders.h"
#include "tarn/editor/tarn_page.h"
#include "tarn/editor/text_elide.h"
#include "tarn/headphone_search.h"

namespace {

using namespace tarn;

struct Gesture {
    enum Kind : std::uint8_t { Begin, Set, End } kind;
    TarnParam param;
    float value;
    bool operator==(const Gesture&) const = default;
};

// Sets values at once, as the framework does, and records every gesture.
class RecordingHost final : public fw::EditorHost {
  public:
    explicit RecordingHost(TarnParams& params) : list_(tarn_param_map(params)) {}
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t i) noexcept override {
        gestures.push_back({Gesture::Begin, TarnParam(i), 0});
    }
    void set_parameter(std::uint32_t i, float n) noexcept override {
        list_[i].param->set_normalized(n);
        gestures.push_back({Gesture::Set, TarnParam(i), n});
    }
    void end_gesture(std::uint32_t i) noexcept override {
        gestures.push_back({Gesture::End, TarnParam(i), 0});
    }
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() override { std::abort(); }

    std::vector<Gesture> gestures;

  private:
    fw::ParamList list_;
};

struct Input {
    float x = 0.0f, y = 0.0f;
    bool down = false;
    bool shift = false;
};

class TarnPage : public ::testing::Test {
  protected:
    TarnPage() {
        state_.params = params_;
        state_.preamp_cell = preamp_;
        state_.playing_cell = playing_;
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(760, 520);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~TarnPage() override { ImGui::DestroyContext(context_); }

    NoticeRequest frame(const Input& in) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(in.x, in.y);
        io.MouseDown[0] = in.down;
        io.KeyShift = in.shift;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration);
        const NoticeRequest r = tarn_main_panel(fonts_, setter_, state_, PAGE);
        ImGui::End();
        ImGui::Render();
        return r;
    }
    // Press and release; what the notice asked for in any of the frames.
    NoticeRequest click(float x, float y) {
        NoticeRequest any = frame({x, y});
        for (const NoticeRequest r : {frame({x, y, true}), frame({x, y})}) {
            any.open_link |= r.open_link;
            any.hide |= r.hide;
        }
        return any;
    }
    // The vertices of the last frame in `colour`, over every window.
    [[nodiscard]] static int vertices_of(ImU32 colour) {
        const ImDrawData& data = *ImGui::GetDrawData();
        int n = 0;
        for (int i = 0; i < data.CmdListsCount; ++i)
            for (const ImDrawVert& v : data.CmdLists[i]->VtxBuffer) n += v.col == colour;
        return n;
    }
    void set(fw::Param& p, float plain) {
        p.set_normalized(static_cast<float>(p.plain_to_normalized(plain)));
    }

    static constexpr Rect PAGE{0, 0, 760, 520};
    test::TempUserFolders folders_{"tarn_editor"};
    std::shared_ptr<TarnParams> params_ = std::make_shared<TarnParams>();
    std::shared_ptr<std::atomic<float>> preamp_ = std::make_shared<std::atomic<float>>(0.0f);
    std::shared_ptr<std::atomic<bool>> playing_ = std::make_shared<std::atomic<bool>>(false);
    TarnEditorState state_;
    RecordingHost host_{*params_};
    TarnSetter setter_{host_};
    TarnFonts fonts_;  // empty: Dear ImGui's own font
    ImGuiContext* context_ = nullptr;
};

std::string letters_and_digits(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(c));
    return out;
}

TEST(TarnGraph, LayoutAxesAndLogo) {
    const TarnLayout layout = tarn_layout({0, 0, 760, 520});
    EXPECT_FLOAT_EQ(layout.graph.width(), 428.0f);
    EXPECT_FLOAT_EQ(layout.graph.height(), 250.0f);
    EXPECT_FLOAT_EQ(layout.list_panel.height(), 364.0f);
    for (const Rect& box : layout.boxes) EXPECT_FLOAT_EQ(box.width(), 136.0f);
    EXPECT_FLOAT_EQ(layout.boxes[2].right, layout.graph.right);

    const Rect& g = layout.graph;
    EXPECT_FLOAT_EQ(tarn_graph_x(g, 20.0f), g.left + 8.0f);
    EXPECT_NEAR(tarn_graph_x(g, 20000.0f), g.right - 8.0f, 1e-3f);
    EXPECT_FLOAT_EQ(tarn_graph_y(g, 0.0f), g.centre().y);
    EXPECT_FLOAT_EQ(tarn_graph_y(g, 15.0f), g.top + 10.0f);
    EXPECT_FLOAT_EQ(tarn_graph_y(g, -40.0f), g.bottom - 10.0f);  // clamped

    const auto logo = logo_outline({40, 34});
    EXPECT_EQ(logo.size(), 161u);
    EXPECT_EQ(logo.front(), logo.back());
    EXPECT_FLOAT_EQ(logo.front().x, 62.0f);  // half-width 22 at t = 0
    EXPECT_FLOAT_EQ(logo.front().y, 34.0f);
}

TEST(TarnGraph, CurveKeyAndCache) {
    EXPECT_EQ(curve_key(100.0f, 0.0f), 1000u);
    EXPECT_EQ(curve_key(100.0f, 0.5f), 1000u ^ (50u << 16));
    EXPECT_EQ(curve_key(100.0f, -0.5f), 1000u ^ (static_cast<std::uint32_t>(-50) << 16));
    EXPECT_EQ(curve_key(100.04f, 0.004f), curve_key(100.0f, 0.0f));  // finer changes share a key
    EXPECT_EQ(curve_key(-5.0f, NAN), 0u);                            // saturating casts

    CurveCache cache;
    EXPECT_TRUE(refresh_curve_cache(cache, 1, 100.0f, 0.0f));
    EXPECT_FALSE(refresh_curve_cache(cache, 1, 100.0f, 0.0f));
    const auto full = cache.curve;
    EXPECT_TRUE(refresh_curve_cache(cache, 1, 50.0f, 0.0f));
    // Half the amount, half the correction (the preamp is not part of the curve).
    EXPECT_NEAR(cache.curve[60], full[60] * 0.5f, 0.05f);
    EXPECT_TRUE(refresh_curve_cache(cache, 0, 100.0f, 0.0f));
    for (const float v : cache.curve) EXPECT_EQ(v, 0.0f);

    // The model's own curve is the negated table gain.
    const Rect g{0, 0, 400, 250};
    const auto own = headphone_curve_points(g, HEADPHONE_MODELS[0]);
    EXPECT_FLOAT_EQ(own[36].y, tarn_graph_y(g, -HEADPHONE_MODELS[0].gains[36] / 10.0f));
}

TEST(TarnTexts, HelpAndHover) {
    EXPECT_EQ(tarn_help_text("x", 5, -3.0f), "x");
    EXPECT_TRUE(tarn_help_text("", 0, 0.0f).starts_with("Search your headphones, click them"));
    EXPECT_TRUE(tarn_help_text("", 3, -3.24f).starts_with("Turned down 3.2 dB inside"));
    EXPECT_TRUE(tarn_help_text("", 3, 0.0f).starts_with("Turned down 0.0 dB inside"));
    const HeadphoneModel& row = HEADPHONE_MODELS[0];
    EXPECT_EQ(headphone_hover_text(row), std::string(row.brand) + " " + std::string(row.model) +
                                             ": measured by " + std::string(row.source) + ".");
}

TEST_F(TarnPage, LongNamesEndInAnEllipsisAtAWord) {
    frame({-1, -1});
    ImFont* font = ImGui::GetFont();
    const auto width = [&](std::string_view t) {
        return font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
    };
    const std::string name = "Beyerdynamic DT 770 PRO 80 Ohm";
    EXPECT_EQ(elide_at_word(font, 13.0f, name, width(name)), name);
    const float cut = width("Beyerdynamic DT 770\u2026");
    EXPECT_EQ(elide_at_word(font, 13.0f, name, cut), "Beyerdynamic DT 770\u2026");
    EXPECT_EQ(elide_at_word(font, 13.0f, name, cut - 1.0f), "Beyerdynamic DT\u2026");
    // Not even the first word: whole characters, never a split UTF-8 sequence.
    EXPECT_EQ(elide_at_word(font, 13.0f, "Sennheiser\u00e9\u00e9\u00e9 HD", width("Senn\u2026")),
              "Senn\u2026");
    EXPECT_EQ(
        elide_at_word(font, 13.0f, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 x", width("\u00e9\u00e9\u2026")),
        "\u00e9\u00e9\u2026");
}

TEST_F(TarnPage, SearchThenClickChoosesTheRowAndSwitchesTheCorrectionOn) {
    set(params_->on, 0.0f);
    state_.search_text = "hd600";
    const auto hits = search_headphones("hd600", 400);
    ASSERT_FALSE(hits.empty());
    for (const std::size_t r : hits) {
        const HeadphoneModel& row = HEADPHONE_MODELS[r];
        EXPECT_NE(letters_and_digits(std::string(row.brand) + std::string(row.model)).find("hd600"),
                  std::string::npos);
    }
    const Rect list = tarn_layout(PAGE).list_panel;
    click(list.left + 30, list.top + 3 + 10);  // the first row
    const auto hp_norm = static_cast<float>(params_->hp.plain_to_normalized(static_cast<float>(hits[0] + 1)));
    const std::vector<Gesture> want{
        {Gesture::Begin, TarnParam::Hp, 0},  {Gesture::Set, TarnParam::Hp, hp_norm},
        {Gesture::End, TarnParam::Hp, 0},    {Gesture::Begin, TarnParam::On, 0},
        {Gesture::Set, TarnParam::On, 1.0f}, {Gesture::End, TarnParam::On, 0}};
    EXPECT_EQ(host_.gestures, want);
    EXPECT_EQ(params_->hp.value(), static_cast<std::int32_t>(hits[0]) + 1);
    EXPECT_TRUE(params_->on.value());
    // The chosen row stays highlighted in cyan.
    frame({});
    EXPECT_GT(vertices_of(IM_COL32(0x28, 0xDC, 0xE6, 77)), 0);
}

TEST_F(TarnPage, PunctuationFindsNothingAndClicksDoNothing) {
    state_.search_text = "--//";
    const Rect list = tarn_layout(PAGE).list_panel;
    click(list.left + 30, list.top + 13);
    EXPECT_TRUE(host_.gestures.empty());
    state_.search_text = "  ";  // blank: the whole table, row 1 first
    click(list.left + 30, list.top + 13);
    EXPECT_EQ(params_->hp.value(), 1);
}

TEST_F(TarnPage, DraggingAValueBoxAndDoubleClickingIt) {
    const Rect box = tarn_layout(PAGE).boxes[0];  // AMOUNT
    set(params_->amount, 0.0f);
    const float y = box.centre().y;
    float x = box.left + 10;
    frame({x, y});
    frame({x, y, true});
    for (int i = 0; i < 30; ++i) frame({x += 10.0f, y, true});  // 300 points right
    frame({x, y});
    EXPECT_FLOAT_EQ(params_->amount.value(), 100.0f);
    EXPECT_EQ(host_.gestures.front(), (Gesture{Gesture::Begin, TarnParam::Amount, 0}));
    EXPECT_EQ(host_.gestures.back(), (Gesture{Gesture::End, TarnParam::Amount, 0}));

    // With Shift, 300 points move a fifth of the range.
    set(params_->amount, 0.0f);
    x = box.left + 10;
    frame({x, y, false, true});
    frame({x, y, true, true});
    for (int i = 0; i < 30; ++i) frame({x += 10.0f, y, true, true});
    frame({x, y, false, true});
    EXPECT_NEAR(params_->amount.value(), 20.0f, 1e-3f);

    // Up raises too; a double click restores the default.
    host_.gestures.clear();
    click(box.left + 20, y);
    frame({box.left + 20, y, true});
    frame({box.left + 20, y});
    EXPECT_FLOAT_EQ(params_->amount.value(), 100.0f);
    int begins = 0, ends = 0;
    for (const Gesture& g : host_.gestures) {
        begins += g.kind == Gesture::Begin;
        ends += g.kind == Gesture::End;
    }
    EXPECT_EQ(begins, ends);  // every gesture ends
}

TEST_F(TarnPage, SwitchWarningAndNotice) {
    set(params_->on, 1.0f);
    click(760 - 200, 30);  // the correction switch
    EXPECT_FALSE(params_->on.value());
    click(760 - 200, 30);
    EXPECT_TRUE(params_->on.value());

    // The export warning lights only while playing with the correction on and a model chosen.
    const ImU32 lit = IM_COL32(0xFF, 0x5A, 0x5A, 89);
    playing_->store(true);
    frame({});
    EXPECT_EQ(vertices_of(lit), 0);  // no model
    set(params_->hp, 3.0f);
    frame({});
    EXPECT_GT(vertices_of(lit), 0);
    playing_->store(false);
    frame({});
    EXPECT_EQ(vertices_of(lit), 0);

    // The update notice: the banner opens the link, HIDE hides it.
    EXPECT_FALSE(click(100, 510).open_link);
    state_.notice = update::PendingUpdate{"1.3.0", "faster"};
    EXPECT_TRUE(click(100, 510).open_link);
    EXPECT_TRUE(click(760 - 20, 510).hide);
}

}  // namespace
