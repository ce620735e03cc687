#include "platform/font_data.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string_view>

namespace platform {
namespace {

// At a small size each letter advances as far as the typeface says, scaled: a whole-pixel
// advance rounded letter by letter drew "CLEANUP" with a gap before its P.
TEST(EditorFont, SmallSizesKeepTheTypefacesAdvances) {
    ImFontAtlas atlas;
    ImFont* small = add_editor_font(atlas, Typeface::Sans, 9.9f);
    ImFont* large = add_editor_font(atlas, Typeface::Sans, 99.0f);
    ASSERT_TRUE(atlas.Build());
    constexpr std::string_view TEXT = "CLEANUP ACTIVITY AUTO LOUD";
    for (const char c : TEXT) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(small->FindGlyph(static_cast<ImWchar>(c))->AdvanceX,
                    large->FindGlyph(static_cast<ImWchar>(c))->AdvanceX / 10.0f, 0.01f);
    }
    const float narrow = small->CalcTextSizeA(9.9f, 1e9f, 0.0f, TEXT.data(), TEXT.data() + TEXT.size()).x;
    const float wide = large->CalcTextSizeA(99.0f, 1e9f, 0.0f, TEXT.data(), TEXT.data() + TEXT.size()).x;
    EXPECT_NEAR(narrow, wide / 10.0f, 0.1f);
}

}  // namespace
}  // namespace platform
