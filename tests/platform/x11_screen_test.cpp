#include "platform/x11_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace {

TEST(XftDpi, ReadFromTheResourceDatabase) {
    struct Case {
        std::string_view resources;
        std::optional<std::uint32_t> dpi;
    };
    constexpr std::array cases{
        Case{"Xft.dpi:\t144\n", 144},
        Case{"Xcursor.size:\t24\nXft.dpi:  120.4 \nXft.antialias:\t1\n", 120},
        Case{"Xft.dpi:\t96", 96},
        Case{"Xft.antialias:\t1\n", std::nullopt},
        Case{"", std::nullopt},
        Case{"Xft.dpi:\tlarge\n", std::nullopt},
        Case{"Xft.dpi:\t0\n", std::nullopt},
        Case{"Xft.dpi:\t-96\n", std::nullopt},
        Case{"Xft.dpi:\t1e9\n", std::nullopt},
        Case{"MyApp*Xft.dpi:\t200\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.resources << "\"");
        EXPECT_EQ(platform::parse_xft_dpi(c.resources), c.dpi);
    }
}

}  // namespace
