#pragma once
// What loading a preset does to a chain of the user's own (own order, section copies, section
// options): ask each time, keep it, or go back to the standard chain. The answer lives only in
// chain_on_preset.txt in the user folder, as one word without a line end, and is read again at
// every use, so every instance on the machine sees a change at once. No Dear ImGui here.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "keld/records/chain_side.h"
#include "keld/records/copy_opt.h"
#include "keld/records/section_order.h"

namespace keld {

enum class ChainOnPreset : std::uint8_t { ask = 0, keep = 1, standard = 2 };

// A pending KEEP YOUR CHAIN? question: the preset just loaded and why the chain counts as the
// user's own.
struct ChainQuestion {
    std::string preset;
    std::string reasons;
    bool operator==(const ChainQuestion&) const = default;
};

// A longer file is no answer of ours and reads as ask.
inline constexpr std::size_t CHAIN_ON_PRESET_MAX_BYTES = 64;

// user_data_dir() / "chain_on_preset.txt". Creates nothing. [thread-safe]
[[nodiscard]] std::filesystem::path chain_on_preset_path();

// "ask", "keep", "standard": the word in the file.
[[nodiscard]] std::string_view chain_on_preset_word(ChainOnPreset answer) noexcept;
// "ASK", "KEEP MINE", "STANDARD".
[[nodiscard]] std::string_view chain_on_preset_caption(ChainOnPreset answer) noexcept;
// ask -> keep -> standard -> ask.
[[nodiscard]] ChainOnPreset next_chain_on_preset(ChainOnPreset answer) noexcept;
// The answer a file's text holds: its word with white space trimmed at both ends, exactly
// (case matters); anything else is ask. [thread-safe]
[[nodiscard]] ChainOnPreset chain_on_preset_from_text(std::string_view text);

// The stored answer; ask when the file is missing, unreadable or too long. [editor-thread]
[[nodiscard]] ChainOnPreset read_chain_on_preset();
// Stores the answer, creating the folder; the error names the file and the cause, and the old
// answer stays. [editor-thread]
std::expected<void, std::string> write_chain_on_preset(ChainOnPreset answer);

// Why a loaded preset should ask about the chain, joined with ", "; empty when the chain is the
// standard one: "your own section order" when `order` is not the standard order, "n section
// copy"/"copies" for n copies, "options on m section"/"sections" for m sections whose options are
// not at their defaults. [thread-safe]
[[nodiscard]] std::string own_chain_reasons(const ChainOrder& order, std::span<const SectionCopy> copies,
                                            std::span<const SectionOpt> options);

// Options count as changed when one of their switches is on or the trim is further than 0.01 dB
// from 0.
[[nodiscard]] bool copy_opt_changed(const CopyOpt& opt) noexcept;

}  // namespace keld
