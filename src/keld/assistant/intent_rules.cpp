#include "keld/assistant/intent_rules.h"

namespace keld {

// Keywords are matched against the normalised request, so they are written in its words
// ("compression", "reverb", "autotune", "vocal", "de-ess"). A bare word that is part of another
// rule's phrase ("room", "compression", "saturation", "delay", "tape") would fire that rule as
// well, so such words only appear inside phrases. "less X" and "too much X" sit with the rule that
// does the opposite of X.
//
// Choice values used: revk 0 plate, 1 hall, 2 room, 4 church, 5 forest, 6 spring, 7 vintage
// digital, 8 gated 80s, 9 ambience, 10 arena, 11 tile room, 12 cave, 13 bloom, 14 vocal booth,
// 15 dark plate; ckind 0 VCA, 1 FET, 2 opto, 4 vari-mu, 5 glue, 6 peak, 7 feedback, 8 diode,
// 9 upward; c2kind 2 opto, 5 glue; satk 1 tape, 2 tube, 4 console; dlydiv 0 slap, 12 dotted
// eighth, 14 quarter; rkk 23 Stutter; micto 1 U87 .. 9 ribbon; micfrom 1 USB, 3 SM58, 6 laptop.
constexpr std::array<AssistRule, INTENT_RULE_COUNT> INTENT_RULES{{
    // 1
    {.keywords = {"church reverb", "cathedral", "church"},
     .label = "switched to a Church reverb",
     .changes = {to("rev_on", 1), to("revk", 4), by("rev", 8), to("rsize", 75)}},
    // 2
    {.keywords = {"forest reverb", "forest", "woods", "outdoor reverb", "outdoors"},
     .label = "switched to a Forest reverb",
     .changes = {to("rev_on", 1), to("revk", 5)}},
    // 3
    {.keywords = {"spring reverb", "spring"},
     .label = "switched to a Spring reverb",
     .changes = {to("rev_on", 1), to("revk", 6)}},
    // 4
    {.keywords = {"vintage digital", "vintage digital reverb", "digital reverb", "old digital reverb",
                  "80s digital"},
     .label = "switched to the Vintage Digital (250-style) reverb",
     .changes = {to("rev_on", 1), to("revk", 7)}},
    // 5
    {.keywords = {"gated reverb", "gated 80s", "gated", "gate reverb", "80s gated"},
     .label = "switched to the Gated 80s reverb",
     .changes = {to("rev_on", 1), to("revk", 8)}},
    // 6
    {.keywords = {"ambience", "ambient reverb", "ambience reverb", "subtle space"},
     .label = "switched to an Ambience reverb",
     .changes = {to("rev_on", 1), to("revk", 9)}},
    // 7
    {.keywords = {"arena reverb", "arena", "stadium", "stadium reverb"},
     .label = "switched to an Arena reverb",
     .changes = {to("rev_on", 1), to("revk", 10), by("rsize", 10)}},
    // 8
    {.keywords = {"tile room", "tiled room", "bathroom", "shower", "tile reverb"},
     .label = "switched to a Tile Room reverb",
     .changes = {to("rev_on", 1), to("revk", 11)}},
    // 9
    {.keywords = {"cave", "cavern", "cave reverb"},
     .label = "switched to a Cave reverb",
     .changes = {to("rev_on", 1), to("revk", 12)}},
    // 10
    {.keywords = {"bloom", "bloom reverb", "blooming reverb", "swelling reverb", "reverb swell", "swell"},
     .label = "switched to a Bloom reverb (the tail swells in)",
     .changes = {to("rev_on", 1), to("revk", 13)}},
    // 11
    {.keywords = {"layer b", "reverb layer", "layered reverb", "second reverb", "two reverb"},
     .label = "added a Church layer under your reverb (Layer B)",
     .changes = {to("rev_on", 1), to("rb_on", 1), to("rbk", 4), to("rbl", 50)}},
    // 12
    {.keywords = {"stutter", "stuttering", "stutter effect", "glitch", "glitchy"},
     .label = "put a Stutter in rack slot 1 (press HOLD in the Rack tab)",
     .changes = {to("rk_on", 1), to("rkk_1", 23), to("rko_1", 1)}},
    // 13
    {.keywords = {"multiband", "multiband compression", "multi-band", "multi band"},
     .label = "turned on the multiband compressor",
     .changes = {to("mb_on", 1)}},
    // 14
    {.keywords = {"vocal rider", "rider", "ride the vocal", "ride the level", "even out the level"},
     .label = "turned on the Vocal Rider",
     .changes = {to("rdmode", 1)}},
    // 15
    {.keywords = {"throat", "more throat", "throaty", "add throat"},
     .label = "added throat and lowered the formant",
     .changes = {by("throat", 25), by("formant", -0.5f)}},
    // 16
    {.keywords = {"less nasal", "too nasal", "nasal", "nasally", "reduce nasal"},
     .label = "reduced nasal tone",
     .changes = {by("nasal", -25)}},
    // 17
    {.keywords = {"air on the sides", "air in the sides", "side air", "airy sides"},
     .label = "added air to the sides",
     .changes = {by("msair", 3)}},
    // 18
    {.keywords = {"higher gender", "gender up", "female harmony", "feminine harmony"},
     .label = "shifted the harmony gender higher",
     .changes = {to("hgender", 60)}},
    // 19
    {.keywords = {"lower gender", "gender down", "male harmony", "masculine harmony", "deeper harmony"},
     .label = "shifted the harmony gender lower",
     .changes = {to("hgender", -60)}},
    // 20
    {.keywords = {"sidechain", "sidechain ducking", "duck to the beat", "duck under the beat",
                  "duck with the beat", "follow the beat"},
     .label = "set reverb/delay ducking to follow the sidechain beat",
     .changes = {to("ducksc", 1), to("duckoff", 0), to("revduck", 40), to("dlyduck", 40)}},
    // 21
    {.keywords = {"less autotune", "less tune", "too much autotune", "too tuned", "less robotic",
                  "natural tune", "softer tune", "subtle autotune", "looser tune", "gentler tune"},
     .label = "eased the tuning off",
     .changes = {by("speed", -15), by("amt", -15), by("human", 15)}},
    // 22
    {.keywords = {"more autotune", "more tune", "tighter tune", "tight tune", "harder tune", "hard tune",
                  "stronger tune", "tighten the tune"},
     .label = "tightened the tuning",
     .changes = {to("t_on", 1), by("speed", 15), by("amt", 10)}},
    // 23
    {.keywords = {"darker", "dark", "less bright", "duller", "moodier", "moody"},
     .label = "darkened the tone",
     .changes = {by("air", -3), by("pres", -1.5f), by("low", 1.5f), by("dlytone", -1500), by("rdamp", 15)}},
    // 24
    {.keywords = {"brighter", "bright", "crisper", "crisp", "clearer", "more clarity", "lighter"},
     .label = "brightened it up",
     .changes = {by("air", 2.5f), by("pres", 2), by("low", -1)}},
    // 25
    {.keywords = {"airy", "more air", "breathy", "airier", "silky"},
     .label = "added air on top",
     .changes = {by("air", 3.5f), by("deess", 10)}},
    // 26
    {.keywords = {"muddy", "boxy", "less mud", "clean up the low", "too much low", "boomy"},
     .label = "cleared out the mud",
     .changes = {by("hpf", 40), to("eq_on", 1), to("on_4", 1), to("t_4", 0), by("g_4", -3), to("f_4", 320),
                 by("low", -1.5f)}},
    // 27
    {.keywords = {"warmer", "warm", "warmth", "more warmth", "fuller", "richer", "cozy", "more bass",
                  "more low end"},
     .label = "added warmth and body",
     .changes = {to("e_on", 1), by("low", 2), by("pres", -0.5f), by("drive", 5)}},
    // 28
    {.keywords = {"more reverb", "wetter", "bigger room", "more space", "bigger", "more verb", "spacey",
                  "spacy"},
     .label = "opened up the space",
     .changes = {to("rev_on", 1), by("rev", 12), by("rsize", 10)}},
    // 29
    {.keywords = {"less reverb", "too much reverb", "drier", "dryer", "closer", "less space", "too wet",
                  "less wet", "dry it up"},
     .label = "brought it closer and drier",
     .changes = {by("rev", -10), by("dly", -6)}},
    // 30
    {.keywords = {"more delay", "more echo", "add delay", "add echo", "bigger delay", "louder delay",
                  "louder echo"},
     .label = "added more delay",
     .changes = {to("dly_on", 1), by("dly", 10)}},
    // 31
    {.keywords = {"less delay", "less echo", "too much delay", "too much echo", "quieter delay",
                  "quieter echo"},
     .label = "pulled the delay back",
     .changes = {by("dly", -10), by("dlyfb", -10)}},
    // 32
    {.keywords = {"wider", "more stereo", "spread", "stack", "doubles", "double it", "doubled"},
     .label = "widened it with doubles",
     .changes = {to("dbl_on", 1), to("i_on", 1), by("dbl", 20), by("whigh", 25), by("wmid", 15)}},
    // 33
    {.keywords = {"more width", "wider image", "stereo image", "wider stereo", "stereo width", "more imager"},
     .label = "gave it more room with the imager",
     .changes = {to("i_on", 1), by("wmid", 20), by("whigh", 20)}},
    // 34
    {.keywords = {"narrower", "narrow", "mono", "more mono", "less wide", "less width", "too wide",
                  "less stereo", "too much stereo", "less doubles"},
     .label = "narrowed the image",
     .changes = {to("i_on", 1), by("wmid", -20), by("whigh", -20)}},
    // 35
    {.keywords = {"more compression", "punchier", "punchy", "more punch", "squash", "louder in the mix",
                  "more consistent"},
     .label = "compressed it harder",
     .changes = {to("d_on", 1), by("thr", -4), by("ratio", 1.5f), by("mkup", 2)}},
    // 36
    {.keywords = {"less compression", "too much compression", "too compressed", "over compressed",
                  "overcompressed", "gentler compression", "softer compression", "less squash",
                  "less squashed", "more dynamic", "less punchy"},
     .label = "relaxed the compression",
     .changes = {by("thr", 4), by("ratio", -1), by("mkup", -1)}},
    // 37
    {.keywords = {"distortion", "more distortion", "distort", "overdrive", "overdriven", "fuzz", "fuzzy",
                  "dirty", "crunch"},
     .label = "added distortion",
     .changes = {to("f_on", 1), by("dist", 20)}},
    // 38
    {.keywords = {"ensemble", "more ensemble", "thicker", "thick", "ensemble effect"},
     .label = "added ensemble",
     .changes = {to("f_on", 1), by("ens", 20)}},
    // 39
    {.keywords = {"grittier", "gritty", "grit", "more grit", "more saturation", "saturate", "saturated",
                  "edgy", "edgier", "more edge", "more drive"},
     .label = "added grit and saturation",
     .changes = {to("e_on", 1), by("drive", 15)}},
    // 40
    {.keywords = {"less saturation", "too much saturation", "less grit", "less drive", "less distortion",
                  "too much distortion", "too distorted", "no distortion", "cleaner tone", "less gritty",
                  "less distorted"},
     .label = "cleaned up the saturation",
     .changes = {by("drive", -15), by("dist", -15)}},
    // 41
    {.keywords = {"plosive", "plosives", "pops", "popping", "p pops", "b pops", "pop filter", "p's"},
     .label = "tamed the plosive pops",
     .changes = {to("c_on", 1), by("plos", 30)}},
    // 42
    {.keywords = {"leveler", "leveller", "more leveler", "level it out", "more even", "evener"},
     .label = "turned up the leveler",
     .changes = {to("c_on", 1), by("lev", 25)}},
    // 43
    {.keywords = {"deeper voice", "deepen", "deeper", "formant down", "lower formant", "bigger voice"},
     .label = "deepened the voice (formant down)",
     .changes = {by("formant", -1)}},
    // 44
    {.keywords = {"formant up", "higher formant", "lighter voice", "younger", "younger voice", "chipmunk",
                  "smaller voice"},
     .label = "lifted the voice (formant up)",
     .changes = {by("formant", 1)}},
    // 45
    {.keywords = {"octave down", "octave lower", "lower octave", "octave below", "sub octave"},
     .label = "added an octave-down layer",
     .changes = {to("t_on", 1), by("octdn", 40)}},
    // 46
    {.keywords = {"octave up", "octave higher", "higher octave", "octave above"},
     .label = "added an octave-up layer",
     .changes = {to("t_on", 1), by("octup", 40)}},
    // 47
    {.keywords = {"harsh", "sibilant", "esses", "ess", "too sharp", "piercing", "de-ess", "less esses"},
     .label = "tamed harshness and S's",
     .changes = {to("ds_on", 1), by("deess", 20), by("pres", -1.5f)}},
    // 48
    {.keywords = {"lofi", "lo-fi", "low fi", "telephone", "phone voice", "telephone voice", "phone effect"},
     .label = "added a lo-fi phone character",
     .changes = {to("f_on", 1), by("lofi", 35)}},
    // 49
    {.keywords = {"chorus", "shimmer", "lush"},
     .label = "added chorus shimmer",
     .changes = {to("f_on", 1), by("cho", 18)}},
    // 50
    {.keywords = {"phaser", "phasing", "phase effect", "swirl", "swirly"},
     .label = "added phaser movement",
     .changes = {to("f_on", 1), by("pha", 25)}},
    // 51
    {.keywords = {"breath control", "breaths", "breathing", "less breath", "breath noise", "loud breaths"},
     .label = "turned on breath control",
     .changes = {to("c_on", 1), to("breath", 50)}},
    // 52
    {.keywords = {"hum", "60 hz", "mains hum", "electrical hum", "ground hum", "remove hum", "buzz",
                  "buzzing"},
     .label = "turned on the 60 Hz hum remover",
     .changes = {to("c_on", 1), to("dehum", 2)}},
    // 53
    {.keywords = {"noisy", "hiss", "hissy", "background noise", "remove noise", "denoise", "de-noise",
                  "noise reduction", "noise remover", "fan noise", "less noise", "too much noise"},
     .label = "turned on the Noise Remover (Cleanup > Restore, adds ~21 ms while on; check HEAR REMOVED)",
     .changes = {to("rnoise", 1), to("rnamt", 50)}},
    // 54
    {.keywords = {"remove room", "room remover", "dereverb", "de-reverb", "remove the reverb",
                  "remove reverb", "roomy", "too much room", "echoey room", "bedroom sound",
                  "sounds like a bedroom", "boxy room", "closet"},
     .label = "turned on the Room Remover (Cleanup > Restore, adds ~21 ms while on)",
     .changes = {to("rroom", 1), to("rramt", 50)}},
    // 55
    {.keywords = {"noise gate", "gate it", "gate the vocal", "gating", "more gate"},
     .label = "turned on the noise gate",
     .changes = {to("c_on", 1), to("gate", -50)}},
    // 56
    {.keywords = {"louder", "more volume", "volume up", "output up", "more output", "turn it up",
                  "too quiet"},
     .label = "turned the output up",
     .changes = {by("out", 2)}},
    // 57
    {.keywords = {"quieter", "less loud", "too loud", "volume down", "output down", "less volume",
                  "less output", "turn it down"},
     .label = "turned the output down",
     .changes = {by("out", -2)}},
    // 58
    {.keywords = {"harmony", "harmonies", "harmonize", "add a third", "3rds", "thirds"},
     .label = "added a harmony a 3rd above",
     .changes = {to("t_on", 1), to("h_on", 1), to("hon_1", 1), to("hint_1", 2), to("hlev_1", -9)}},
    // 59
    {.keywords = {"3rd and 5th", "thirds and fifths", "fifths", "fifth", "5th", "full harmony",
                  "harmony stack", "stack harmonies", "triad"},
     .label = "stacked a 3rd and 5th harmony",
     .changes = {to("t_on", 1), to("h_on", 1), to("hon_1", 1), to("hint_1", 2), to("hlev_1", -9),
                 to("hon_2", 1), to("hint_2", 4), to("hlev_2", -11)}},
    // 60
    {.keywords = {"no harmony", "remove harmony", "kill the harmony"},
     .label = "turned the harmonies off",
     .changes = {to("h_on", 0)}},
    // 61
    {.keywords = {"delay taps", "taps", "tap delay", "multi tap", "multitap", "rhythmic delay",
                  "rhythmic echo"},
     .label = "added rhythmic delay taps",
     .changes = {to("dly_on", 1), by("tapmix", 30)}},
    // 62
    {.keywords = {"limiter", "tighter limiter", "harder limiter", "more limiting", "limit it", "brickwall"},
     .label = "tightened the output limiter",
     .changes = {to("lon", 1), to("ceil", -1), by("ldrv", 2)}},
    // 63
    {.keywords = {"shimmer", "heavenly", "angelic", "glow"},
     .label = "added shimmer to the reverb",
     .changes = {to("rev_on", 1), by("shim", 30), by("rev", 8)}},
    // 64
    {.keywords = {"vibrato", "more vibrato", "add vibrato", "wobble"},
     .label = "added vibrato",
     .changes = {to("t_on", 1), by("vibd", 30)}},
    // 65
    {.keywords = {"hall", "concert hall", "cathedral"},
     .label = "switched to a hall reverb",
     .changes = {to("rev_on", 1), to("revk", 1), by("rsize", 15)}},
    // 66
    {.keywords = {"clicks", "clicky", "clicking", "mouth clicks", "mouth noise", "lip smacks", "smacks",
                  "de-click", "declick"},
     .label = "turned on the de-clicker",
     .changes = {to("c_on", 1), by("declick", 40)}},
    // 67
    {.keywords = {"exciter", "sparkle", "sparkly", "more sparkle", "excite", "shine", "shiny"},
     .label = "added exciter sparkle",
     .changes = {to("e_on", 1), by("exc", 20)}},
    // 68
    {.keywords = {"parallel compression", "parallel", "new york compression", "ny compression",
                  "blend the compression"},
     .label = "set up parallel compression",
     .changes = {to("d_on", 1), to("thr", -30), to("ratio", 6), to("dmix", 50)}},
    // 69
    {.keywords = {"reset", "start over", "from scratch", "init"}, .label = "reset to a clean start"},
    // 70
    {.keywords = {"smoother", "smooth it", "smooth out", "resonances", "resonance", "ringing", "harsh spots",
                  "tame resonances", "resonance tamer", "less harsh", "less harshness"},
     .label = "turned on SMOOTH (Dynamics > SMOOTH) to pull back the rings and harsh spots",
     .changes = {to("sm_on", 1), by("sm_amt", 10)}},
    // 71
    {.keywords = {"boomy room", "room boom", "room modes", "boxy room"},
     .label = "turned on SMOOTH with extra work on the lows, for the room boom",
     .changes = {to("sm_on", 1), to("sm_lo", 160), by("sm_amt", 10)}},
    // 72
    {.keywords = {"three compressors", "3 compressors", "triple compression", "serial compression",
                  "stack compressors", "stack three compressors", "stacked compression"},
     .label = "stacked compression: FET catches the peaks, then Opto smooths, then SMOOTH tames what sticks "
              "out (for more stages, click + on the chain tabs and add Dynamics 2)",
     .changes = {to("d_on", 1), to("ckind", 1), to("thr", -24), to("ratio", 4), to("atk", 3), to("rel", 60),
                 to("mkup", 4), to("c2_on", 1), to("c2kind", 2), to("thr2", -18), to("ratio2", 2.5f),
                 to("atk2", 25), to("rel2", 400), to("mkup2", 2), to("sm_on", 1)}},
    // 73
    {.keywords = {"glue", "glue it", "glued", "glue compression", "bus compression", "gel"},
     .label = "added gentle Glue compression (bus style, low ratio) on Comp 2",
     .changes = {to("c2_on", 1), to("c2kind", 5), to("thr2", -22), to("ratio2", 2), to("atk2", 30),
                 to("rel2", 200)}},
    // 74
    {.keywords = {"catch the peaks", "tame the peaks", "peaks", "peaky", "spiky", "fast compression",
                  "peak control"},
     .label = "caught the peaks with a fast compressor",
     .changes = {to("d_on", 1), to("atk", 1), by("thr", -3)}},
    // 75
    {.keywords = {"1176", "fet", "fet compression", "aggressive compression"},
     .label = "switched to an aggressive FET (1176-style) compressor",
     .changes = {to("d_on", 1), to("ckind", 1), to("atk", 2), to("rel", 80)}},
    // 76
    {.keywords = {"la-2a", "la2a", "la 2a", "opto", "optical", "opto compression", "smooth compression"},
     .label = "switched to a smooth opto (LA-2A-style) compressor",
     .changes = {to("d_on", 1), to("ckind", 2), to("atk", 10), to("rel", 250)}},
    // 77
    {.keywords = {"vca", "vca compression", "tight compression"},
     .label = "switched to a tight VCA compressor",
     .changes = {to("d_on", 1), to("ckind", 0)}},
    // 78
    {.keywords = {"vari-mu", "varimu", "vari mu", "tube compression", "warm compression"},
     .label = "switched to a warm vari-mu (tube) compressor",
     .changes = {to("d_on", 1), to("ckind", 4), to("atk", 20), to("rel", 300)}},
    // 79
    {.keywords = {"serial compression", "two compressors", "double compression", "stack compressors",
                  "compress twice"},
     .label = "set up serial compression (fast FET, then smooth opto)",
     .changes = {to("d_on", 1), to("ckind", 1), to("thr", -16), to("ratio", 4), to("atk", 2), to("rel", 60),
                 to("c2_on", 1), to("c2kind", 2), to("thr2", -20), to("ratio2", 2.5f), to("atk2", 10),
                 to("rel2", 200)}},
    // 80
    {.keywords = {"faster attack", "quicker attack", "shorter attack", "attack faster", "fast attack"},
     .label = "made the attack faster",
     .changes = {by("atk", -2)}},
    // 81
    {.keywords = {"slower attack", "longer attack", "attack slower", "slow attack", "more punch through",
                  "let the transients through"},
     .label = "made the attack slower (more punch through)",
     .changes = {by("atk", 8)}},
    // 82
    {.keywords = {"faster release", "quicker release", "shorter release", "release faster", "fast release"},
     .label = "made the release faster",
     .changes = {by("rel", -40)}},
    // 83
    {.keywords = {"slower release", "longer release", "release slower", "slow release", "less pumping",
                  "too much pumping", "pumping"},
     .label = "made the release slower (less pumping)",
     .changes = {by("rel", 80)}},
    // 84
    {.keywords = {"higher ratio", "more ratio", "bigger ratio", "harder ratio"},
     .label = "raised the ratio",
     .changes = {by("ratio", 1.5f)}},
    // 85
    {.keywords = {"lower ratio", "less ratio", "smaller ratio", "gentler ratio", "softer ratio"},
     .label = "lowered the ratio",
     .changes = {by("ratio", -1)}},
    // 86
    {.keywords = {"low mids", "low-mids", "tame the low mids", "less low mids", "too much low mids", "300 hz",
                  "boxiness", "cardboard", "less muddy", "less boxy"},
     .label = "dipped the low-mids (around 300 Hz)",
     .changes = {to("eq_on", 1), to("on_4", 1), to("t_4", 0), to("f_4", 300), to("q_4", 1.2f),
                 by("g_4", -2.5f)}},
    // 87
    {.keywords = {"honky", "honk", "honky mids", "less honk", "900 hz", "nasal mids"},
     .label = "dipped the honky mids (around 900 Hz)",
     .changes = {to("eq_on", 1), to("on_5", 1), to("t_5", 0), to("f_5", 900), to("q_5", 1.5f),
                 by("g_5", -2.5f)}},
    // 88
    {.keywords = {"more body", "body", "chest", "more chest", "chesty", "full bodied"},
     .label = "added body and chest",
     .changes = {to("eq_on", 1), to("on_4", 1), to("t_4", 0), to("f_4", 200), to("q_4", 0.9f), by("g_4", 2)}},
    // 89
    {.keywords = {"presence", "more presence", "upfront", "up front", "more forward", "forward",
                  "in your face", "cut through", "less dark"},
     .label = "brought the presence forward",
     .changes = {to("e_on", 1), by("pres", 2)}},
    // 90
    {.keywords = {"higher low cut", "more low cut", "cut the lows", "less low end", "less bass", "less low",
                  "too much bass", "rumble", "rumbly", "thinner", "less boomy", "less warm", "less warmth"},
     .label = "raised the low cut",
     .changes = {to("c_on", 1), by("hpf", 40)}},
    // 91
    {.keywords = {"less air", "too much air", "less top", "less top end", "roll off the top", "less highs",
                  "less treble", "too much treble", "less sizzle", "less piercing", "less crisp", "less airy",
                  "less breathy"},
     .label = "rolled off the top end",
     .changes = {to("e_on", 1), by("air", -2.5f)}},
    // 92
    {.keywords = {"expensive", "expensive top", "sheen", "glossy", "gloss", "hi-fi"},
     .label = "added an expensive top-end sheen",
     .changes = {to("e_on", 1), by("air", 2), by("exc", 8)}},
    // 93
    {.keywords = {"tape saturation", "tape warmth", "analog tape", "tape machine", "tape sound", "tapey"},
     .label = "added tape saturation",
     .changes = {to("e_on", 1), to("satk", 1), by("drive", 15)}},
    // 94
    {.keywords = {"tube saturation", "tube warmth", "tube sound", "tubey", "valve", "valve saturation"},
     .label = "added tube saturation",
     .changes = {to("e_on", 1), to("satk", 2), by("drive", 15)}},
    // 95
    {.keywords = {"console", "console saturation", "console sound", "desk saturation", "mixing desk",
                  "analog console"},
     .label = "added console saturation",
     .changes = {to("e_on", 1), to("satk", 4), by("drive", 10)}},
    // 96
    {.keywords = {"slapback", "slap back", "slap delay", "rockabilly"},
     .label = "added a slapback echo",
     .changes = {to("dly_on", 1), to("dly", 18), to("dlydiv", 0), to("dlyfb", 8)}},
    // 97
    {.keywords = {"ping-pong", "ping pong", "pingpong", "bouncing echo", "stereo echo", "stereo delay"},
     .label = "made the echo ping-pong",
     .changes = {to("dly_on", 1), to("pp", 1)}},
    // 98
    {.keywords = {"dotted eighth", "dotted 8th", "dotted 1/8", "1/8 dotted", "edge delay"},
     .label = "set a dotted-eighth echo",
     .changes = {to("dly_on", 1), to("dlydiv", 12), by("dly", 10), to("dlyfb", 35)}},
    // 99
    {.keywords = {"quarter note", "quarter-note", "quarter note echo", "quarter delay", "quarter echo"},
     .label = "set a quarter-note echo",
     .changes = {to("dly_on", 1), to("dlydiv", 14), by("dly", 8)}},
    // 100
    {.keywords = {"longer reverb", "longer tail", "longer reverb tail", "longer decay", "reverb longer",
                  "more tail", "bigger tail"},
     .label = "made the reverb tail longer",
     .changes = {to("rev_on", 1), by("rsize", 15)}},
    // 101
    {.keywords = {"shorter reverb", "shorter tail", "shorter reverb tail", "shorter decay", "reverb shorter",
                  "less tail", "tighter reverb", "smaller reverb"},
     .label = "made the reverb tail shorter",
     .changes = {by("rsize", -15)}},
    // 102
    {.keywords = {"pre-delay", "predelay", "pre delay", "more pre-delay", "more predelay",
                  "reverb after the word"},
     .label = "added pre-delay (the reverb starts after the word)",
     .changes = {to("rev_on", 1), by("rpre", 25)}},
    // 103
    {.keywords = {"plate", "plate reverb", "plates"},
     .label = "switched to a plate reverb",
     .changes = {to("rev_on", 1), to("revk", 0)}},
    // 104
    {.keywords = {"room reverb", "small room", "live room", "room sound"},
     .label = "switched to a room reverb",
     .changes = {to("rev_on", 1), to("revk", 2)}},
    // 105
    {.keywords = {"haas", "haas effect", "haas widening", "haas width"},
     .label = "added a Haas widening",
     .changes = {to("i_on", 1), to("haas", 15)}},
    // 106
    {.keywords = {"mono safe", "mono-safe", "mono compatible", "mono compatibility", "phase safe",
                  "check mono"},
     .label = "made the width mono-safe",
     .changes = {to("i_on", 1), to("wlow", 0), to("haas", 0)}},
    // 107
    {.keywords = {"megaphone", "bullhorn", "walkie talkie", "walkie-talkie", "old radio", "radio effect"},
     .label = "made it a megaphone / radio voice",
     .changes = {to("f_on", 1), by("lofi", 30), to("c_on", 1), to("hpf", 400)}},
    // 108
    {.keywords = {"intimate", "more intimate", "close up", "up close", "in my ear", "whisper", "whispery",
                  "close mic"},
     .label = "made it intimate and close",
     .changes = {by("rev", -8), by("dly", -5), by("pres", 1)}},
    // 109
    {.keywords = {"ad-lib vocal", "adlib vocal", "ad lib vocal", "as an ad-lib", "like an ad-lib",
                  "ad-lib style"},
     .label = "set it up as an ad-lib (thinner, wider, more echo)",
     .changes = {to("c_on", 1), by("hpf", 80), to("i_on", 1), by("wmid", 20), to("dly_on", 1),
                 by("dly", 12)}},
    // 110
    {.keywords = {"background vocal", "backing vocal", "bgv", "bgvs", "backing singer", "background singer",
                  "push it back"},
     .label = "set it up as a background vocal (pushed back, wider, darker)",
     .changes = {to("rev_on", 1), by("rev", 8), to("i_on", 1), by("wmid", 20), by("pres", -2),
                 by("air", -1.5f)}},
    // 111
    {.keywords = {"lead vocal", "main vocal", "lead keld", "main keld"},
     .label = "set it up as a lead vocal (centered, upfront, controlled)",
     .changes = {to("d_on", 1), by("thr", -3), to("e_on", 1), by("pres", 1.5f), by("rev", -5),
                 by("dbl", -10)}},
    // 112
    {.keywords = {"robot", "robot voice", "robotic voice", "robot effect"},
     .label = "made it a robot voice",
     .changes = {to("t_on", 1), to("speed", 100), to("amt", 100), to("human", 0)}},
    // 113
    {.keywords = {"auto throw", "autothrow", "throw the last word", "echo the last word", "end of line echo"},
     .label = "turned on AUTO THROW (the last word of each line echoes)",
     .changes = {to("dly_on", 1), to("athrow", 1), to("athrowlv", 70)}},
    // 114
    {.keywords = {"vocal booth", "booth", "booth reverb", "isolation booth", "dry booth"},
     .label = "switched to a Vocal Booth reverb",
     .changes = {to("rev_on", 1), to("revk", 14)}},
    // 115
    {.keywords = {"dark plate", "dark plate reverb", "darker plate"},
     .label = "switched to a Dark Plate reverb",
     .changes = {to("rev_on", 1), to("revk", 15)}},
    // 116
    {.keywords = {"peak compression", "peak type", "peak compression type"},
     .label = "switched Comp 1 to the Peak type (fast, catches the very top)",
     .changes = {to("d_on", 1), to("ckind", 6)}},
    // 117
    {.keywords = {"feedback compression", "feedback type", "vintage compression"},
     .label = "switched Comp 1 to the Feedback type (smooth, vintage)",
     .changes = {to("d_on", 1), to("ckind", 7)}},
    // 118
    {.keywords = {"diode", "diode compression", "diode bridge", "gritty compression"},
     .label = "switched Comp 1 to the Diode type (gritty, Neve-bridge style)",
     .changes = {to("d_on", 1), to("ckind", 8)}},
    // 119
    {.keywords = {"upward", "upward compression", "lift the quiet words", "lift the quiet parts",
                  "lift quiet words"},
     .label = "switched Comp 1 to Upward (lifts the quiet words, leaves the loud ones)",
     .changes = {to("d_on", 1), to("ckind", 9)}},
    // 120
    {.keywords = {"glue type", "compression 1 glue", "glue on compression 1", "bus style compression"},
     .label = "switched Comp 1 to Glue (bus style)",
     .changes = {to("d_on", 1), to("ckind", 5)}},
    // 121
    {.keywords = {"clipper", "soft clip", "soft clipper", "clip it", "clipper before the limiter"},
     .label = "turned on the CLIPPER before the limiter (+3 dB push, medium-soft)",
     .changes = {to("clipon", 1), to("clipdrv", 3), to("clipsoft", 50)}},
    // 122
    {.keywords = {"u87", "u 87", "u87 style"},
     .label = "MIC MODELER: U87-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 1), to("mictodb", 0)}},
    // 123
    {.keywords = {"c12", "c 12", "c12 style"},
     .label = "MIC MODELER: C12-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 2), to("mictodb", 0)}},
    // 124
    {.keywords = {"u47", "u 47", "u47 style"},
     .label = "MIC MODELER: U47-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 3), to("mictodb", 0)}},
    // 125
    {.keywords = {"251", "251 mic", "251 style"},
     .label = "MIC MODELER: 251-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 4), to("mictodb", 0)}},
    // 126
    {.keywords = {"tlm103", "tlm 103", "tlm", "tlm103 style"},
     .label = "MIC MODELER: TLM103-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 5), to("mictodb", 0)}},
    // 127
    {.keywords = {"c414", "c 414", "414", "c414 style"},
     .label = "MIC MODELER: C414-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 6), to("mictodb", 0)}},
    // 128
    {.keywords = {"sm7b", "sm7", "sm 7b"},
     .label = "MIC MODELER: SM7B-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 7), to("mictodb", 0)}},
    // 129
    {.keywords = {"re20", "re 20", "re-20"},
     .label = "MIC MODELER: RE20-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 8), to("mictodb", 0)}},
    // 130
    {.keywords = {"ribbon", "ribbon mic", "ribbon sound", "vintage ribbon"},
     .label = "MIC MODELER: ribbon-style sound (pick the mic you used in the MIC MODELER panel)",
     .changes = {to("micon", 1), to("micto", 9), to("mictodb", 0)}},
    // 131
    {.keywords = {"usb mic", "usb", "usb microphone", "usb condenser"},
     .label = "MIC MODELER: your USB mic's harsh top taken out",
     .changes = {to("micon", 1), to("micfrom", 1), to("micfromdb", 0)}},
    // 132
    {.keywords = {"laptop mic", "laptop", "phone mic", "webcam mic", "built-in mic", "phone recording"},
     .label = "MIC MODELER: your laptop / phone mic's coloring taken out",
     .changes = {to("micon", 1), to("micfrom", 6), to("micfromdb", 0)}},
    // 133
    {.keywords = {"sm58", "sm 58", "sm-58", "58 mic"},
     .label = "MIC MODELER: your SM58's coloring taken out",
     .changes = {to("micon", 1), to("micfrom", 3), to("micfromdb", 0)}},
}};

}  // namespace keld
