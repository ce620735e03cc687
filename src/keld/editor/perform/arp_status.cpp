/*
 * Turns one frame's values into the arp's status line and the input meter's share and text. The
 * functions keep nothing between calls, and the status and meter texts share one silence
 * threshold, so they agree on when no vocal arrives.
 */
#include "keld/editor/perform/arp_status.h"

#include <algorithm>
#include <cmath>

#include "keld/records/note_names.h"

namespace keld {

namespace {

constexpr std::size_t NOW_NOTES_MAX = 4;

std::string now_line(const ArpStatusInput& in) {
    std::string line = "NOW: ";
    const std::size_t n = std::min<std::size_t>(in.note_count, NOW_NOTES_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) line += " + ";
        const float note = in.notes[i];
        // 60.4 becomes note 60; a value that isn't finite becomes note 0.
        line += midi_note_name(std::isfinite(note) ? std::clamp(std::lround(note), 0L, 127L) : 0L);
    }
    return line;
}

}  // namespace

// The order of the tests is the priority. With no vocal and a stopped DAW, the vocal line wins
// because it is tested first.
std::string arp_status_line(const ArpStatusInput& in) {
    if (!in.on) return "OFF: switch it on (top left) or pick a preset";
    if (in.stopped)
        return "STOPPED: KELD ARP is on and keeps its settings. Click PLAY (or PLAY IN DAW) to start it "
               "again.";
    if (in.hold_only)
        return "Every step is on HOLD, so the arp holds ONE note. Click the word HOLD (left of the grid) to "
               "clear "
               "the row.";
    // Negated so that NaN also counts as silence.
    if (!(in.input_level >= ARP_INPUT_SILENT))
        return "No vocal is reaching the arp: play or sing your vocal (check the track's input / that your "
               "DAW is "
               "playing it).";
    if (in.daw_stopped) return "Your DAW is stopped: press play there, or click PLAY to run the arp here";
    if (in.source != ARP_SOURCE_MIDI || in.midi_held) {
        if (in.note_count > 0) return now_line(in);
        if (in.source == ARP_SOURCE_FOLLOW) return "Waiting for you to sing...";
        return "Play your vocal: the arp starts with it";
    }
    // Reached only for the MIDI source with no key held; latched notes can still be sounding.
    if (in.latch) return in.note_count > 0 ? now_line(in) : "Play your vocal: the arp starts with it";
    return "Waiting for MIDI notes (route a MIDI track to ZT KELD)";
}

// Rests are skipped: "t.t." gives true, while "t..." gives false with its single held step.
bool arp_every_step_holds(std::span<const ArpStep> steps, std::size_t count) noexcept {
    std::size_t on = 0;
    for (const ArpStep& s : steps.first(std::min(count, steps.size()))) {
        if (!s.on) continue;
        if (!s.tie) return false;
        ++on;
    }
    return on >= 2;
}

float arp_meter_share(float input_level) noexcept {
    // The floor keeps the logarithm finite at zero. A level of 0.1 is -20 dB and fills two thirds.
    const float level = std::isnan(input_level) ? 0.0f : std::max(input_level, 0.00001f);
    return std::clamp(1.0f + 20.0f * std::log10(level) / 60.0f, 0.0f, 1.0f);
}

std::string_view arp_meter_text(float input_level, float sung) noexcept {
    if (!(input_level >= ARP_INPUT_SILENT)) return "VOCAL IN: nothing";
    return sung > 0.5f ? "VOCAL IN: sung (pitch found)" : "VOCAL IN: rap / breath (no pitch)";
}

}  // namespace keld
