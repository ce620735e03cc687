/*
 * Pairs each sound problem with the words to show and the parameter moves to offer. The arrays at
 * the top hold the moves, with by() for a change relative to the current value and to() for a
 * fixed one, and the table at the end views them through spans. A row's position carries its
 * meaning: it equals the group id in request_classify.cpp, so row 0 (mud) answers group 0 and row
 * 15 (a dry vocal) group 15. Reordering one table means reordering the other.
 */
#include "keld/assistant/problem_fixes.h"

namespace keld {
namespace {

// The EQ band gets a fixed place and shape, while the low cut and the band's gain move from where
// they are: with g_4 at -2 this asks for -5, and a second run for -8.
constexpr std::array MUD{by("hpf", 30),  to("eq_on", 1),  to("on_4", 1), to("t_4", 0),
                         to("f_4", 320), to("q_4", 1.2f), by("g_4", -3)};
constexpr std::array HARSHNESS{by("pres", -2), to("ds_on", 1), by("deess", 15)};
constexpr std::array SIBILANCE{to("ds_on", 1), by("deess", 25)};
constexpr std::array THIN{by("low", 2.5f), to("e_on", 1), by("drive", 10), to("d_on", 1), by("thr", -3)};
constexpr std::array DULL{to("e_on", 1), by("air", 3), by("pres", 1.5f)};
constexpr std::array BOOM{to("c_on", 1), by("hpf", 40), by("plos", 25), by("low", -2)};
constexpr std::array BURIED{by("pres", 2), to("d_on", 1), by("thr", -3), by("mkup", 2), by("out", 1.5f)};
// The output drops by 3 from its present value, but the ceiling lands on -1 whatever it was, which
// is the figure the explanation quotes.
constexpr std::array CLIPPING{by("out", -3), to("lon", 1), to("ceil", -1)};
constexpr std::array DISTORTION{by("drive", -15), by("dist", -20), by("in", -3)};
constexpr std::array ROBOTIC{by("speed", -20), by("human", 25)};
constexpr std::array OFF_KEY{to("t_on", 1), by("speed", 15), to("amt", 100)};
// Both moves are fixed values, so applying this twice asks for the same state as applying it once.
constexpr std::array NOISE{to("rnoise", 1), to("rnamt", 50)};
constexpr std::array ROOM{to("rroom", 1), to("rramt", 50), by("rev", -6)};
constexpr std::array UNEVEN{to("c_on", 1), by("lev", 30), to("rdmode", 1)};
constexpr std::array FAR_AWAY{by("rev", -10), by("dly", -6), by("rpre", 15), by("pres", 1.5f)};
// "dlydiv" 14 is a quarter note.
constexpr std::array DRY{to("rev_on", 1), by("rev", 10), to("rpre", 25),
                         to("dly_on", 1), by("dly", 8),  to("dlydiv", 14)};

}  // namespace

// The spans copy nothing, so the arrays above must keep static storage. The size is part of the
// type declared in the header: a new problem needs it changed in both places, and a group with the
// matching id.
const std::array<ProblemFix, 16> problem_fixes{{
    {"mud",
     "Mud lives around 200-500 Hz: too much there makes a vocal sound boxy and cloudy. I'd raise the low cut "
     "and "
     "dip the low-mids.",
     MUD},
    {"harshness",
     "Harshness is usually 2.5-5 kHz biting when you push. I'd tame presence a little and let the de-esser "
     "catch "
     "the edge.",
     HARSHNESS},
    {"sibilance",
     "Sharp S sounds live around 5-9 kHz. A stronger de-esser fixes it without dulling the vocal.",
     SIBILANCE},
    {"a thin sound",
     "Thin vocals lack chest (150-300 Hz) and density. I'd add low-end warmth, a little saturation and a "
     "touch "
     "more compression.",
     THIN},
    {"a dull top",
     "Dull means the top end is missing. Air (10 kHz+) and presence (3-5 kHz) bring it forward.", DULL},
    {"boom",
     "Boom is low end under the voice (below ~150 Hz): plosives, proximity effect, rumble. A higher low cut "
     "and "
     "the plosive tamer clear it.",
     BOOM},
    {"a buried vocal",
     "A buried vocal needs level, presence and steady loudness so it cuts through the beat.", BURIED},
    {"clipping",
     "If the output is clipping, lower the output and let the limiter catch the peaks with a -1 dB ceiling.",
     CLIPPING},
    {"distortion",
     "Distortion usually comes from too much input level or drive. I'd back off saturation and distortion; "
     "also "
     "check that your INPUT meter isn't hitting red.",
     DISTORTION},
    {"robotic tuning",
     "Robotic tuning comes from a very fast retune speed. Slowing it and adding humanize keeps it in key but "
     "natural.",
     ROBOTIC},
    {"off-key notes",
     "Off-key notes: make sure the KEY and SCALE match the song (DETECT KEY in the Tune tab), then tighten "
     "the "
     "tuning.",
     OFF_KEY},
    {"noise",
     "Background noise is best removed first in the chain. The Noise Remover (Cleanup > Restore) learns your "
     "room "
     "tone.",
     NOISE},
    {"room sound",
     "A roomy recording has the room's reflections in it. The Room Remover shortens them, and keeping your "
     "reverb low helps.",
     ROOM},
    {"uneven levels",
     "Uneven levels: the leveler and the vocal rider keep loud and soft lines closer together.", UNEVEN},
    {"a far-away vocal",
     "Far-away vocals have too much reverb and delay or too little presence. I'd dry it up and bring the "
     "presence forward.",
     FAR_AWAY},
    {"a dry vocal",
     "A dry vocal can feel plain. A short plate with some pre-delay and a soft quarter-note echo give it "
     "space "
     "without washing it out.",
     DRY},
}};

}  // namespace keld
