/*
 * Holds the arp preset table and writes one of its rows into the live instance. Callers list the
 * rows or look one up by name, then pass it to `apply_arp_preset`, the one function here that
 * changes any state. That function first sets the shared reset values, then the row's own pairs,
 * and last what follows from the pattern: the step count and the stored grid. The table is built
 * at compile time and its texts are literals, so rows can be handed out by view or pointer without
 * copies.
 */
#include "keld/editor/perform/arp_presets.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/perform/arp_grid_field.h"

namespace keld {

namespace {

// clang-format off
constexpr std::array ARP_PRESETS{
    ArpPreset{.name = "Pop Sparkle",
              .description = "Bright 1/16 climb through the key's chord, two octaves, light under the lead",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 0}, {"arprat", 13}, {"arpgat", 55}, {"arpsw", 0}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 40}},
              .pattern = "xooooooxoooooooo"},
    ArpPreset{.name = "Trance Chop 1/16",
              .description = "Short, punchy 1/16 vocal chops with an accent on every beat",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 0}, {"arprat", 13}, {"arpgat", 35}, {"arpsw", 0}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 60}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "Synthwave Up-Down",
              .description = "80s-style 1/8 up and down, longer notes",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 2}, {"arprat", 10}, {"arpgat", 70}, {"arpsw", 0}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 50}},
              .pattern = "xoooxooo"},
    ArpPreset{.name = "Trap Triplet Bounce",
              .description = "1/16 triplets with gaps, the rolling-hat feel",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 0}, {"arprat", 14}, {"arpgat", 50}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 45}},
              .pattern = "xo.xoox.oxoo"},
    ArpPreset{.name = "Lo-Fi Lazy Swing",
              .description = "Swung 1/8, long notes that slide into each other",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 0}, {"arprat", 10}, {"arpgat", 85}, {"arpsw", 30}, {"arprng", 1}, {"arpvc", 1}, {"arpgli", 90}, {"arpmix", 40}},
              .pattern = "xogoxogo"},
    ArpPreset{.name = "House Off-Beat Stabs",
              .description = "Short chord stabs on every off-beat (all chord notes at once)",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 8}, {"arprat", 10}, {"arpgat", 30}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 3}, {"arpspr", 60}, {"arpmix", 55}},
              .pattern = ".x.x.x.x"},
    ArpPreset{.name = "Afro Skip 1/16",
              .description = "Lightly swung 1/16 up and down with skipped steps",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 2}, {"arprat", 13}, {"arpgat", 45}, {"arpsw", 25}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 45}},
              .pattern = "x.ox.ox.x.ox.oxo"},
    ArpPreset{.name = "R&B Octave Glide",
              .description = "Your note and its octave, sliding between them on 1/8s",
              .params = {{"arpsrc", 2}, {"arpch", 13}, {"arpdir", 0}, {"arprat", 10}, {"arpgat", 90}, {"arpsw", 10}, {"arprng", 1}, {"arpvc", 1}, {"arpgli", 120}, {"arpmix", 35}},
              .pattern = "xgxgxgxg"},
    ArpPreset{.name = "Hyperpop Climb",
              .description = "Fast 1/32 run over three octaves, jumping up at the end",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 0}, {"arprat", 15}, {"arpgat", 50}, {"arpsw", 0}, {"arprng", 3}, {"arpvc", 1}, {"arpmix", 50}},
              .pattern = "xoooxoooxooouuuu"},
    ArpPreset{.name = "Choir Stack",
              .description = "The whole chord sung at once on half notes, spread wide",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 8}, {"arprat", 4}, {"arpgat", 100}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 4}, {"arpspr", 85}, {"arpmix", 40}},
              .pattern = "xx"},
    ArpPreset{.name = "Ad-Lib Sprinkle",
              .description = "Random sparse notes from the chord, for ad-lib tails",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 4}, {"arprat", 13}, {"arpgat", 35}, {"arpsw", 0}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 35}},
              .pattern = "x..o.x..o..x.o.."},
    ArpPreset{.name = "Techno Converge 3/8",
              .description = "Dotted-quarter notes closing in from the outside: low, high, low, high",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 6}, {"arprat", 6}, {"arpgat", 40}, {"arpsw", 0}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 50}},
              .pattern = "xooo"},
    ArpPreset{.name = "Follow My Voice",
              .description = "Builds the chord on the note you sing (in Tune's key) and runs up it",
              .params = {{"arpsrc", 2}, {"arpch", 1}, {"arpdir", 0}, {"arprat", 13}, {"arpgat", 60}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 45}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "MIDI As Played",
              .description = "Plays the notes you hold on MIDI, in the order you pressed them; LATCH keeps them",
              .params = {{"arpsrc", 0}, {"arpdir", 5}, {"arprat", 13}, {"arpgat", 55}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 1}, {"arplat", 1}, {"arpmix", 50}},
              .pattern = "xooooooo"},
    ArpPreset{.name = "Voice Chords Pop",
              .description = "Sing any note: it picks the pop chord (I-V-vi-IV) your note belongs to and runs up it under you",
              .params = {{"arpsrc", 3}, {"arpmap", 1}, {"arpdir", 0}, {"arprat", 13}, {"arpgat", 55}, {"arpsw", 0}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 60}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "R&B 7ths From Your Voice",
              .description = "Your note picks a ii-V-I-vi 7th chord; a sine-shaped walk with soft, sustained notes",
              .params = {{"arpsrc", 3}, {"arpmap", 3}, {"arpdir", 9}, {"arprat", 10}, {"arpgat", 85}, {"arprng", 1}, {"arpvc", 1}, {"arpsus", 70}, {"arprel", 150}, {"arptone", 9000}, {"arpmix", 50}},
              .pattern = "xoooxooo"},
    ArpPreset{.name = "Gospel 9 Swell",
              .description = "Your note picks a gospel 9th chord, sung all at once, swelling in slowly and ringing out",
              .params = {{"arpsrc", 3}, {"arpmap", 4}, {"arpdir", 8}, {"arpvc", 4}, {"arpspr", 80}, {"arprat", 4}, {"arpgat", 100}, {"arpatk", 150}, {"arpdec", 600}, {"arpsus", 85}, {"arprel", 500}, {"arpmix", 45}},
              .pattern = "xx"},
    ArpPreset{.name = "Trap Minor Bounce",
              .description = "Your note picks i, iv or v in minor; plucked 1/16 triplets with gaps",
              .params = {{"arpsrc", 3}, {"arpmap", 5}, {"arpdir", 0}, {"arprat", 14}, {"arpgat", 45}, {"arprng", 1}, {"arpvc", 1}, {"arpsus", 0}, {"arpdec", 110}, {"arprel", 40}, {"arpmix", 55}},
              .pattern = "xo.xoox.oxoo"},
    ArpPreset{.name = "Sine Halo",
              .description = "Two octaves of the key's chord on a sine-shaped walk that lingers at the top and bottom, soft and dark",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 9}, {"arprat", 10}, {"arpgat", 90}, {"arprng", 2}, {"arpvc", 1}, {"arpatk", 30}, {"arprel", 200}, {"arptone", 6000}, {"arpmix", 50}},
              .pattern = "oooooooo"},
    ArpPreset{.name = "Run It Up",
              .description = "Little runs of three, each one a note higher, over two octaves",
              .params = {{"arpsrc", 1}, {"arpch", 0}, {"arpdir", 10}, {"arprat", 13}, {"arpgat", 50}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 55}},
              .pattern = "xooooooooooooooo"},
    ArpPreset{.name = "Shuffle Sparkle",
              .description = "Every note of a 9th chord once per round in a new order, as short bright plucks",
              .params = {{"arpsrc", 1}, {"arpch", 14}, {"arpdir", 11}, {"arprat", 13}, {"arpgat", 100}, {"arprng", 1}, {"arpvc", 1}, {"arpsus", 0}, {"arpdec", 120}, {"arprel", 40}, {"arptone", 11000}, {"arpmix", 50}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "Wanderer Dream",
              .description = "Random steps that lean upward, sliding between notes, soft and hazy",
              .params = {{"arpsrc", 1}, {"arpch", 1}, {"arpdir", 12}, {"arprat", 10}, {"arpgat", 95}, {"arprng", 2}, {"arpvc", 1}, {"arpgli", 90}, {"arpatk", 25}, {"arprel", 250}, {"arptone", 5000}, {"arpmix", 45}},
              .pattern = "xgogxgog"},
    ArpPreset{.name = "Steer With Your Voice",
              .description = "ADAPTIVE: sing higher and the arp walks up, sing lower and it walks down (chord built on your note)",
              .params = {{"arpsrc", 2}, {"arpch", 1}, {"arpdir", 13}, {"arpgrd", 2}, {"arprat", 13}, {"arpgat", 60}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 55}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "Vocal Pluck Keys",
              .description = "Your voice as plucked keys: a 9th chord up and down, every note decaying fast",
              .params = {{"arpsrc", 1}, {"arpch", 14}, {"arpdir", 2}, {"arprat", 13}, {"arpgat", 100}, {"arprng", 1}, {"arpvc", 1}, {"arpsus", 0}, {"arpdec", 90}, {"arprel", 30}, {"arptone", 7000}, {"arpmix", 55}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "Pad Swell Maj9",
              .description = "A whole Maj9 chord of your voice, slow attack and long release, spread wide",
              .params = {{"arpsrc", 1}, {"arpch", 19}, {"arpdir", 8}, {"arpvc", 4}, {"arpspr", 85}, {"arprat", 4}, {"arpgat", 100}, {"arpatk", 250}, {"arpdec", 400}, {"arpsus", 90}, {"arprel", 600}, {"arptone", 8000}, {"arpmix", 40}},
              .pattern = "xx"},
    ArpPreset{.name = "Drop 2 Keys",
              .description = "Drop-2 7th voicing (piano-style spacing) up and down on 1/8s",
              .params = {{"arpsrc", 1}, {"arpch", 15}, {"arpdir", 2}, {"arprat", 10}, {"arpgat", 75}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 50}},
              .pattern = "xoooxooo"},
    ArpPreset{.name = "Chop It Up",
              .description = "CHOP: your last word replayed on every 1/16 step of the chord, and it keeps going after you stop",
              .params = {{"arpeng", 1}, {"arphold", 1}, {"arpsrc", 1}, {"arpch", 0}, {"arpdir", 0}, {"arprat", 13}, {"arpgat", 45}, {"arprng", 1}, {"arpvc", 1}, {"arpmix", 60}},
              .pattern = "xoooxoooxoooxooo"},
    ArpPreset{.name = "Chop Stutter Hold",
              .description = "CHOP: little runs of your last word on 1/16 triplets, stuttering at the end of the bar",
              .params = {{"arpeng", 1}, {"arphold", 1}, {"arpsrc", 1}, {"arpch", 0}, {"arpdir", 10}, {"arprat", 14}, {"arpgat", 40}, {"arprng", 2}, {"arpvc", 1}, {"arpmix", 65}},
              .pattern = "xoooxoooxxxx"},
    ArpPreset{.name = "Chop Gospel Stabs",
              .description = "CHOP: your last word as a three-note chord stab on every off-beat",
              .params = {{"arpeng", 1}, {"arphold", 1}, {"arpsrc", 1}, {"arpch", 1}, {"arpdir", 8}, {"arpvc", 3}, {"arpspr", 70}, {"arprat", 10}, {"arpgat", 35}, {"arpmix", 55}},
              .pattern = ".x.x.x.x"},
    ArpPreset{.name = "Clear Words Arp",
              .description = "Built on your note, up and down; the S, T and breath pass through so every word stays clear",
              .params = {{"arpsrc", 2}, {"arpch", 1}, {"arpdir", 2}, {"arprat", 10}, {"arpgat", 80}, {"arprng", 1}, {"arpvc", 1}, {"arpsib", 100}, {"arprel", 60}, {"arpmix", 50}},
              .pattern = "xoooxooo"},
};
// clang-format on
static_assert(ARP_PRESETS.size() == 30);

}  // namespace

// The view points straight into the constant table, so it stays valid for the whole run and nobody
// has to free it. A new row also needs the asserted count of 30 raised. A row holds at most
// `ArpValues::CAPACITY` pairs, and "Pad Swell Maj9" already uses all 13, so one more pair there
// needs a larger capacity first.
std::span<const ArpPreset> arp_presets() noexcept {
    return ARP_PRESETS;
}

// The result points into the constant table: it may be kept, must not be deleted, and has to be
// checked for null before use. Renaming a row breaks each caller that still asks for the old text,
// because there is no looser match to fall back on.
const ArpPreset* find_arp_preset(std::string_view name) noexcept {
    // Scans the rows in table order and compares the characters of the names, not their addresses.
    // "Chop It Up" finds its row; the same text with a space at the end finds none, and neither
    // does an empty text, since no row has an empty name.
    const auto it = std::ranges::find(ARP_PRESETS, name, &ArpPreset::name);
    // The end position refers to no row, so it must become null before anything dereferences it.
    return it != ARP_PRESETS.end() ? &*it : nullptr;
}

// The preset is only read, and it need not come from the table. For "Choir Stack" the calls are 10
// resets, the row's 10 pairs, "arpsn" to 2 and "arp_on" to 1, which makes 22 parameter writes,
// followed by one grid replacement and one log line. The order matters: the undo step must precede
// the writes, and the resets must precede the row.
void apply_arp_preset(HostSetter& setter, EditorState& state, const ArpPreset& preset) {
    // Must stay ahead of the first write, so that undo leads back to the settings from before the
    // preset and not to a half-applied mix.
    push_undo_step(state);
    // Clears what an earlier preset left in parameters the new row doesn't name. After "Vocal
    // Pluck Keys" the sustain "arpsus" is 0 and "arptone" is 7000; "Drop 2 Keys" mentions neither,
    // so without this loop it would keep both. Here they go back to 100 and 18000. In the same way
    // "arpeng" returns to 0 after a chop preset.
    for (const ArpValue& v : ARP_PRESET_RESETS) set_param_plain(setter, state, v.id, v.value);
    // Runs after the resets so that the row wins where both name a parameter: for "Gospel 9
    // Swell", "arpmap" goes to 1 above and then to 4 here. Swapping the two loops would wipe out
    // such values.
    for (const ArpValue& v : preset.params) set_param_plain(setter, state, v.id, v.value);
    // An empty pattern has no length and no grid to give: both stay as they are.
    const std::size_t length = arp_pattern_length(preset.pattern);
    // The count comes from the pattern's characters, not from the grid, which is always filled to
    // at least 32 steps. "xo.xoox.oxoo" gives 12, so the pattern comes round after 12 steps, where
    // the grid's size would give 32. A row therefore needs no "arpsn" pair of its own, and one
    // placed there would be overwritten here.
    if (length > 0) set_param_plain(setter, state, "arpsn", static_cast<float>(length));
    // Not tied to the pattern: a preset with an empty one still switches the arp on.
    set_param_plain(setter, state, "arp_on", 1.0f);
    // Repeats the pattern to fill the grid. With 12 steps, 32 holds two full rounds and the first
    // 8 steps of a third: index 12 is the accent of index 0 again, and index 31 is the rest of
    // index 7. If the grid can't be stored, the parameters set above keep their new values and the
    // log line below is still added.
    if (length > 0) replace_arp_grid(state, arp_grid_from_pattern(preset.pattern));
    // Appended, so earlier lines stay. The format adds the final full stop, which is why the
    // descriptions in the table end without one.
    state.assist_log.push_back(
        AssistLine{false, fmt::format("KELD ARP: {} \u2014 {}.", preset.name, preset.description)});
}

}  // namespace keld
