#pragma once
// A PNG of what an X window shows, children included (the embedded editor): its pixels read
// back from the server, written through stb, atomically.

#include <X11/Xlib.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace testhost {

std::expected<void, std::string> window_png(Display* display, Window window, std::uint32_t width,
                                            std::uint32_t height, const std::filesystem::path& file);

}  // namespace testhost
