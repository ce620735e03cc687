/*
 * Keeps two small tour notes in the user data folder: whether the tour shows at start, and that it
 * has been finished. Write results are dropped.
 */
#include "keld/editor/assistant/tour_files.h"

#include <cstddef>
#include <string_view>

#include "keld/presets/user_settings.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace keld {

namespace {

// The file holds a word; anything longer is not "off".
constexpr std::size_t TOUR_AT_START_MAX_BYTES = 64;

}  // namespace

bool tour_at_start_enabled() {
    const auto text = platform::read_file(user_data_dir() / "tour_at_start.txt", TOUR_AT_START_MAX_BYTES);
    // A file that can't be read counts as on, and so does other text, such as "Off".
    return !text || platform::trim_ascii_space(*text) != "off";
}

void set_tour_at_start(bool on) {
    (void)platform::write_file_atomic(user_data_dir() / "tour_at_start.txt", on ? "on" : "off");
}

void write_tour_done() {
    (void)platform::write_file_atomic(user_data_dir() / "tour_done", "1");
}

}  // namespace keld
