// Fuzz entry for the host state reader: any input, taken as a stream and as a record text, is
// either refused or read, migrated and applied to a whole parameter set (section copies
// included); the record written back reads, and loading it again leaves the same record. A
// stream that is refused changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keld/records/editor_window_state.h"
#include "keld/state/state_migration.h"
#include "keld/state/state_record.h"

namespace {

// The version a saving product writes into the record.
constexpr std::string_view SAVED_VERSION = "0.57.0";

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

keld::KeldParams& instance() {
    static const auto params = keld::keld_params_new(keld::KeldParamsInit{}, false);
    return *params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    keld::KeldParams& params = instance();

    // As a stream: a refused one leaves the instance as it was.
    const std::vector<std::uint8_t> before = keld::state_save(params, SAVED_VERSION);
    if (!keld::state_load(params, std::span(data, size)) && keld::state_save(params, SAVED_VERSION) != before)
        fail("a refused stream changed the instance", text);

    // As an editor-state text: what reads writes back to the same size.
    if (const auto size_read = keld::window_state_read(text)) {
        if (keld::window_state_read(keld::window_state_json(*size_read)) != size_read)
            fail("an editor-state text changed on its way back", text);
    }

    // As a record text.
    auto state = keld::plugin_state_parse(text);
    if (!state) return 0;
    const std::string written = keld::plugin_state_json(*state);
    const auto reread = keld::plugin_state_parse(written);
    if (!reread || *reread != *state) fail("a record changed on its way back", written);
    keld::migrate_state(*state);
    if (!keld::plugin_state_parse(keld::plugin_state_json(*state)))
        fail("a migrated record does not read", text);
    keld::state_record_apply(params, *state);

    const std::vector<std::uint8_t> saved = keld::state_save(params, SAVED_VERSION);
    if (!keld::state_load(params, saved)) fail("a saved state does not load", text);
    if (keld::state_save(params, SAVED_VERSION) != saved) fail("a saved state loads to another state", text);
    return 0;
}
