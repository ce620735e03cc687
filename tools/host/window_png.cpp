#include "host/window_png.h"

#include <X11/Xutil.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace testhost {

std::expected<void, std::string> window_png(Display* display, Window window, std::uint32_t width,
                                            std::uint32_t height, const std::filesystem::path& file) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return std::unexpected("XGetImage of the host window failed");
    const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0) return 0;
        const int shift = __builtin_ctzl(mask);
        const unsigned long max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    };
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            std::uint8_t* out = &rgb[(std::size_t{y} * width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    // Every row "up" filtered (as a difference from the row above): the checks' own PNG reader
    // undoes that a whole row at a time, where the default choice per row puts most rows behind
    // filters it can only undo byte by byte.
    stbi_write_force_png_filter = 2;
    if (stbi_write_png_to_func(append, &png, static_cast<int>(width), static_cast<int>(height), 3, rgb.data(),
                               static_cast<int>(width * 3)) == 0)
        return std::unexpected(fmt::format("{}: cannot encode the PNG", file.string()));
    return platform::write_file_atomic(file, png, false);
}

}  // namespace testhost
