// Fuzz entry for the stored-record JSON module: any input, written as a JSON string, reads back;
// read as any stored record, it either fails or gives a record that writes back, in both
// layouts, to a text that reads to the same record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "keld/records/ab_state_json.h"
#include "keld/records/chain_records_json.h"
#include "keld/records/copy_opt_json.h"
#include "keld/records/json_codec.h"
#include "keld/records/mod_config_json.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

template <class T>
void check_round_trip(std::string_view text) {
    const auto value = keld::json_read_text<T>(text);
    if (!value) return;
    for (const auto layout : {keld::JsonLayout::compact, keld::JsonLayout::pretty}) {
        const std::string written = keld::json_write_text(*value, layout);
        const auto back = keld::json_read_text<T>(written);
        if (!back) fail("a written record does not read back", written);
        if (keld::json_write_text(*back, layout) != written)
            fail("a record changed on its way back", written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Any bytes written as a text read back (invalid UTF-8 as U+FFFD).
    const std::string as_text = keld::json_write_text(std::string(text));
    if (!keld::json_read_text<std::string>(as_text)) fail("a written text does not read back", as_text);
    if (const auto node = keld::json_parse(text); !node) return 0;
    using Pair = std::tuple<std::string, float>;
    check_round_trip<std::vector<std::optional<std::vector<Pair>>>>(text);
    check_round_trip<keld::CopyOpt>(text);
    check_round_trip<keld::ModConfig>(text);
    check_round_trip<std::optional<keld::ModConfig>>(text);
    check_round_trip<std::vector<keld::ArpStep>>(text);
    check_round_trip<keld::AbState>(text);
    check_round_trip<keld::ChainMorph>(text);
    check_round_trip<std::vector<std::optional<keld::ChainSide>>>(text);
    check_round_trip<std::vector<keld::PadConfig>>(text);
    check_round_trip<std::vector<keld::MacroDef>>(text);
    check_round_trip<std::vector<keld::SectionOpt>>(text);
    check_round_trip<std::vector<keld::SectionCopyOpt>>(text);
    return 0;
}
