#include "keld/assistant/coach_steps.h"

#include <fmt/format.h>

namespace keld {
namespace {

constexpr std::string_view LISTEN_HINT = "(NEXT moves on \u00B7 STOP COACHING ends it)";
constexpr std::string_view FIX_HINT =
    "Say \"fix it\" or press DO IT FOR ME \u00B7 NEXT moves on \u00B7 STOP COACHING ends it.";

constexpr std::array CLEANUP{to("c_on", 1), to("plos", 30), to("breath", 25), to("declick", 20)};
// "ckind" 2 is the opto compressor.
constexpr std::array COMPRESSION{to("d_on", 1), to("ckind", 2), to("thr", -22), to("ratio", 3.5f),
                                 to("atk", 10), to("rel", 120), to("mkup", 4)};
constexpr std::array TUNING{to("t_on", 1), to("speed", 78), to("amt", 100), to("human", 15)};
constexpr std::array TONE{to("e_on", 1), to("drive", 10), to("air", 2), to("pres", 1)};
// "dlydiv" 14 is a quarter note, "revk" 0 the first reverb kind.
constexpr std::array SPACE{to("dly_on", 1),   to("dly", 10),   to("dlydiv", 14),
                           to("dlyduck", 50), to("rev_on", 1), to("rev", 12),
                           to("revk", 0),     to("rsize", 45), to("rpre", 20)};
constexpr std::array WIDTH{to("dbl_on", 1), to("dbl", 15), to("i_on", 1), to("spread", 15)};
constexpr std::array LOUDNESS{to("lon", 1), to("ceil", -1)};

}  // namespace

const std::array<CoachStep, COACH_STEP_COUNT> coach_steps{{
    {"Your voice and your level",
     "Sing a normal verse for about 8 seconds. I'll listen to your raw voice and set the input level, the "
     "low "
     "cut, any mud or harshness, and the de-esser for YOUR voice. Press LISTEN (or say \"listen\"), then "
     "sing.",
     {},
     0,
     true},
    {"Cleanup",
     "Cleanup removes what you never want to hear: pops on P and B, loud breaths, mouth clicks, rumble. "
     "Listen "
     "to the gaps between lines: if you hear pops, clicks or noise, this is where they go. Do it for me = "
     "gentle "
     "plosive, breath and click control.",
     CLEANUP, 0, false},
    {"Compression",
     "Compression keeps your loud and soft words closer together so the vocal sits steady over the beat. Aim "
     "for "
     "3-6 dB of gain reduction on the loud lines (watch the GR meter). Do it for me = an opto-style "
     "compressor "
     "that's smooth on vocals.",
     COMPRESSION, 2, false},
    {"Tuning",
     "Set the KEY and SCALE of the song first (DETECT KEY listens to the beat or your voice). Then pick how "
     "it "
     "should feel: Retune Speed 40-60 = natural, 70-85 = modern and tight, 95-100 = the hard robotic sound. "
     "Do "
     "it for me = a modern, tight tune.",
     TUNING, 3, false},
    {"Tone",
     "Tone is the color: a little saturation for warmth and density, presence (3-5 kHz) to come forward, air "
     "(10 kHz+) to sound expensive. Small moves go a long way. Do it for me = light warmth with some air.",
     TONE, 5, false},
    {"Space: delay and reverb",
     "Space puts the vocal in a room. Keep it lower than you think: a quarter-note echo you barely notice "
     "and a "
     "short plate with some pre-delay keep the words clear. Duck them from your vocal so they open up in the "
     "gaps. Do it for me = that setup.",
     SPACE, 10, false},
    {"Width",
     "Width makes the vocal feel bigger: doubles on the sides for hooks, or a little SPREAD in the Imager. "
     "Keep "
     "the lead itself in the center. Do it for me = soft doubles and a little spread.",
     WIDTH, 8, false},
    {"Loudness and safety",
     "Last: the output. The limiter with a -1 dB ceiling keeps peaks safe, and AUTO LOUD (right side) sets "
     "the "
     "level so it sits at streaming loudness. Play your loudest part and check the meters stay out of the "
     "red. "
     "Do it for me = limiter on at -1 dB.",
     LOUDNESS, COACH_NO_TAB, false},
}};

std::string coach_step_header(std::size_t n) {
    const CoachStep& step = coach_steps[n];
    return fmt::format("COACH \u00B7 step {} of {}: {}\n{}\n{}", n + 1, COACH_STEP_COUNT, step.title,
                       step.text, step.listen_step ? LISTEN_HINT : FIX_HINT);
}

}  // namespace keld
