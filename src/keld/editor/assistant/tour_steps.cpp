/*
 * Builds the two guided tours as constant tables and works out the rectangle that each tour area
 * covers. The small constexpr helpers make a step's target, and the rows fill the rest of a
 * TourStep by position, so a row that ends after its text keeps TOUR_TAB_KEEP and leaves the tabs
 * alone. Callers get the steps as spans over the tables. For a step that points at an area,
 * tour_areas first takes the recorded rectangles out of the editor state, then tour_area_rect
 * picks one or cuts a part out of it. The tables never change at run time.
 */
#include "keld/editor/assistant/tour_steps.h"

#include "keld/editor/core/editor_state.h"

namespace keld {

namespace {

// [SECTION] Targets

constexpr TourTarget none() noexcept {
    // Every member keeps its default: the kind is None and the name count is 0, so names() is an
    // empty span. The area still reads TopBar, which means nothing for this kind, so the kind has
    // to be checked before the area is used.
    return {};
}
// Makes a target for a whole area. No names are stored and the count stays 0, so the rectangle
// from tour_area_rect is all such a step has to go by.
constexpr TourTarget area(TourArea a) noexcept {
    // Designated initialisers must follow the order in which TourTarget declares its members, so
    // reordering the struct means reordering them here and in controls().
    return {.kind = TourTargetKind::Area, .area = a};
}
// Makes a target from one to six control names. Each argument becomes a string_view, which owns no
// text, so pass string literals, as the tables do: they live as long as the program and the views
// in the tables stay valid.
template <typename... Names>
constexpr TourTarget controls(Names... names) noexcept {
    // A seventh name stops the build here. The MONITOR step already uses all six places (L,
    // STEREO, R, M, MONO, S), so a longer list needs a larger TOUR_MAX_NAMES first.
    static_assert(sizeof...(Names) <= TOUR_MAX_NAMES);
    // Unused places of the array become empty views, and name_count keeps them out of names().
    // UNDO and REDO, for example, fill two of the six places and give a count of 2. The area is
    // left at its TopBar default, which says nothing about where the controls are: MIC belongs to
    // the input, yet its target also holds TopBar.
    return {.kind = TourTargetKind::Controls,
            .name_list = {std::string_view(names)...},
            .name_count = sizeof...(Names)};
}
// Makes a target whose names count only inside one area, for labels that are short or used more
// than once. The limiter step needs this: the tour's own texts also speak of a DRIVE in TONE and a
// RELEASE in DYNAMICS, so those names alone would not say which control is meant.
template <typename... Names>
constexpr TourTarget area_with(TourArea a, Names... names) noexcept {
    // Going through controls() keeps the limit of six names and the filling of the array in one
    // place.
    TourTarget t = controls(names...);
    // Both the kind and the area have to be replaced. With the kind left at Controls the area
    // would not count, and with the area left alone the target would name TopBar instead of, say,
    // SceneBar for AUTO.
    t.kind = TourTargetKind::AreaAndControls;
    t.area = a;
    return t;
}

using enum TourArea;

// [SECTION] The quick tour

constexpr std::array<TourStep, QUICK_TOUR_LENGTH> QUICK_TOUR{{
    {none(), "WELCOME", "WELCOME TO ZT KELD",
     "A whole vocal chain in one plug-in. Pick the QUICK tour (1 minute) or the FULL tour (every tab and "
     "button). SKIP any time."},
    {area(TopBar), "QUICK", "PRESETS, A / B, UNDO",
     "Pick a sound from PRESETS (or step through them with the arrows). A and B hold two versions of your "
     "whole sound to compare. The gear opens Settings. UNDO / REDO step through every change, and BYPASS "
     "lets "
     "you hear the dry vocal at the same loudness."},
    {area(InputColumn), "QUICK", "INPUT AND MACROS",
     "Set how loud your vocal comes in (AUTO GAIN does it for you). The 8 MACROS turn many controls at once: "
     "SPACE, GRIT, AIR, TIGHT, WIDTH, ECHO, MOTION and LO-FI."},
    {area(PitchScreen), "QUICK", "PITCH",
     "The note you're singing, live, and how far off it is. The key is shown here too, and the BUS chip "
     "links "
     "ZT KELD on your lead and backing vocals."},
    {area(AssistantScreen), "QUICK", "KELD ASSIST",
     "Type what you want in your own words: \"darker\", \"more autotune\", \"build me a warm R&B chain\". It "
     "can also LISTEN to you sing and tell you what to fix."},
    {area(SceneBar), "QUICK", "SCENES",
     "Verse, Hook, Bridge and Ad-Lib each keep their own sound; switch between them (or let AUTO follow the "
     "song). CHAIN makes each scene keep its own order and copies too."},
    {area(TabRow), "QUICK", "THE CHAIN",
     "Each tab is a section of the chain, left to right in the order your voice goes through it. Click to "
     "open, drag to reorder, right-click for options. + adds a copy of a section; the three-line button "
     "holds "
     "CHAIN PRESETS and CHAIN MORPH."},
    {area(SectionBody), "QUICK", "THE SECTION",
     "The controls of the open section. Each has its own PRESETS, A / B, a lock, and DRY / WET. Hover "
     "anything "
     "and the bar at the very bottom explains it."},
    {area(OutputColumn), "QUICK", "OUTPUT",
     "Final gain, pan and mix, the meters and loudness (LUFS), AUTO LOUD, the MONITOR modes (mono, left, "
     "right, side) and the LIMITER that keeps your peaks safe."},
    {none(), "DONE", "YOU'RE READY",
     "Hover anything for a quick explanation, or ask KELD ASSIST. Take the FULL tour any time: Settings > "
     "TAKE THE TOUR."},
}};

// [SECTION] The full tour

constexpr std::array<TourStep, FULL_TOUR_LENGTH> FULL_TOUR{{
    {none(), "WELCOME", "THE FULL TOUR",
     "Every part of ZT KELD, in chapters: the top bar, input and macros, the screen, scenes, the chain, all "
     "14 "
     "sections, output and Settings. NEXT / BACK (or the arrow keys) to move, the chapter name to jump. "
     "Takes "
     "about 10 minutes."},
    // 1: TOP BAR
    {controls("TRACKING"), "TOP BAR", "TRACKING",
     "Recording mode: the whole chain at almost zero delay so you can sing through it live. It shows how "
     "many "
     "milliseconds you hear. Turn it off for mixing (best quality)."},
    {controls("PRESET NAME"), "TOP BAR", "PRESETS",
     "The sound you have loaded. Click the name to browse every preset by style, search them and star your "
     "favourites; the arrows at either end step to the previous or next preset."},
    {area_with(TopBar, "A", "B"), "TOP BAR", "A / B",
     "A and B each hold a whole version of your sound. Switch between them to compare, copy one onto the "
     "other, or blend the two."},
    {controls("MIDI MAP"), "TOP BAR", "MIDI MAP",
     "Lights up every control you can link to your MIDI controller: click one, move a knob or fader on your "
     "controller, and they are linked. Click MIDI MAP again when you're done."},
    {controls("SETTINGS GEAR"), "TOP BAR", "SETTINGS",
     "The gear opens Settings: tuner latency, quality, text size, the color themes and this tour."},
    {controls("UNDO", "REDO"), "TOP BAR", "UNDO / REDO",
     "Every change you make is a step: UNDO goes back one, REDO forward again. HISTORY in the scene bar "
     "lists "
     "them all."},
    {controls("BYPASS"), "TOP BAR", "BYPASS",
     "Hear your dry vocal at the same loudness as the processed one, so you judge the sound and not the "
     "volume."},
    // 8: INPUT
    {area(InputColumn), "INPUT", "INPUT",
     "How loud your vocal comes into the chain, with its meter. AUTO GAIN listens while you sing your "
     "loudest "
     "part and sets it for you."},
    {controls("MIC"), "INPUT", "MIC MODELER",
     "Tell ZT KELD the mic you recorded with, then pick the mic you want it to sound like (U87, C12, "
     "SM7B...). "
     "SET AS MY MIC remembers yours for every new instance."},
    {area(MacrosBand), "INPUT", "MACROS",
     "Eight big knobs that each turn many controls at once: SPACE, GRIT, AIR, TIGHT, WIDTH, ECHO, MOTION and "
     "LO-FI. Change what each one moves in MACROS."},
    // 11: SCREEN
    {area(PitchScreen), "SCREEN", "PITCH SCREEN",
     "The note you're singing, live, and how many cents off it is, with the key the tuner corrects to. The "
     "BUS "
     "chip links ZT KELD on your lead and backing vocals."},
    {area(AssistantScreen), "SCREEN", "KELD ASSIST",
     "Your engineer. Type in plain words: \"darker\", \"less reverb\", \"sound like thrash metal\", \"key of "
     "D "
     "dorian\", \"build me a chain for trap\". The chips below are quick moves. It explains presets, and "
     "LISTEN "
     "& DIAGNOSE hears plosives, breaths, pitch, clipping and loudness and offers a FIX for each."},
    // 13: SCENES
    {controls("QUICK"), "SCENES", "QUICK",
     "QUICK swaps the sections for one page of the controls that matter most, with one-click helpers. FULL "
     "brings every section back."},
    {controls("Verse", "Hook", "Bridge", "Ad-Lib"), "SCENES", "SCENES",
     "Four scenes, each with its own sound. Click one to switch; the dot shows which scenes hold a sound of "
     "their own."},
    {area_with(SceneBar, "AUTO"), "SCENES", "AUTO",
     "AUTO follows the song and switches scenes for you as the arrangement moves on."},
    {controls("CHAIN"), "SCENES", "CHAIN (SCENES)",
     "With CHAIN on, each scene also keeps its own section order and section copies, not only its settings."},
    {controls("TEMPLATES"), "SCENES", "TEMPLATES",
     "Fills all four scenes at once from a genre pack: a verse, a hook, a bridge and an ad-lib sound that "
     "belong together."},
    {controls("PERFORM"), "SCENES", "PERFORM",
     "The live page: a morph pad that glides between your scenes, and FX PADS you hold down for throws, "
     "stutters and drops."},
    {controls("MATCH"), "SCENES", "MATCH",
     "LISTEN & SET hears your voice and sets up the chain for it; REFERENCE MATCH makes your vocal sit like "
     "a "
     "record you love; BEAT POCKET keeps your words on top of the beat."},
    {controls("MIXER"), "SCENES", "MIXER",
     "Every section side by side with its level, on / off and SOLO, so you can balance the whole chain in "
     "one "
     "view."},
    {controls("HISTORY"), "SCENES", "HISTORY",
     "Every change you made, as a list. Click any step to go back to it; UNDO and REDO move through the same "
     "list."},
    // 22: THE CHAIN
    {area(TabRow), "THE CHAIN", "THE CHAIN TABS",
     "Each tab is a section, left to right in the order your voice goes through them. Click to open, drag to "
     "reorder, right-click for options; the dot switches a section on or off."},
    {area_with(TabRow, "+"), "THE CHAIN", "+ (ADD A COPY)",
     "+ adds a copy of a section (EQ, DYNAMICS, TONE, FX, RACK, DELAY or REVERB) with settings of its own, "
     "in "
     "series or in parallel."},
    {area_with(TabRow, "SAFE"), "THE CHAIN", "SAFE",
     "SAFE locks the section order, so a preset or a drag can't move your sections around."},
    {area(TabRow), "THE CHAIN", "CHAIN PRESETS & CHAIN MORPH",
     "The three-line button by the tabs: 12 chain orders (Comp Before EQ, Tune First...), your own saved "
     "chains, EXPORT a chain as a file, and CHAIN MORPH to blend smoothly between two chains. PRESETS: ASK / "
     "KEEP MINE / STANDARD decides what happens to your chain when you load a preset."},
    {area(SectionBody), "THE CHAIN", "EVERY SECTION'S HEADER",
     "Each section has: the power button, SOLO (hear only what it does), its own PRESETS (4,300+ in all, "
     "with "
     "NEW folders), A / B, the lock (keeps it when presets change), and DRY / WET. Hover any control for an "
     "explanation at the bottom.",
     1},
    // 27: the sections, one chapter each
    {area(SectionBody), "CLEANUP", "CLEANUP",
     "Cleans the raw vocal first: the low cut, the noise gate, and removal of plosives, breaths and mouth "
     "clicks. LEARN NOISE listens to the room and takes it out.",
     0},
    {area(SectionBody), "EQ", "EQ",
     "Shape the tone band by band. Drag a point on the curve to move a band, or use the knobs below; the "
     "view "
     "shows your voice live under the curve.",
     1},
    {area(SectionBody), "DYNAMICS", "DYNAMICS: COMPRESSORS",
     "Compressors even out loud and quiet words: THRESHOLD says where it starts, RATIO how hard it pushes, "
     "ATTACK and RELEASE how fast. The DE-ESSER tames harsh S sounds.",
     2},
    {area(SectionBody), "DYNAMICS", "DYNAMICS: MULTIBAND & RIDER",
     "The multiband compressor works on lows, mids and highs apart; the RIDER rides your level like an "
     "engineer on the fader, so every word comes through.",
     2},
    {area(SectionBody), "TUNE", "TUNE",
     "Pitch correction: pick the KEY and SCALE, then SPEED sets how hard notes snap, from natural to the "
     "hard "
     "robot effect. HUMANIZE keeps long notes alive.",
     3},
    {area(SectionBody), "HARMONY", "HARMONY",
     "Up to four harmony voices that follow your key, each with its own interval, level, pan and timing. "
     "MIDI "
     "notes can play the harmony instead.",
     4},
    {area(SectionBody), "PITCH EDIT", "PITCH EDIT",
     "CAPTURE a take as you sing, then drag notes to fix them one by one. Export the result as WAV or MIDI "
     "and "
     "drag it into your song.",
     13},
    {area(SectionBody), "TONE", "TONE",
     "Colour and character: saturation, warmth, exciter and air. DRIVE adds grit, and the tone controls set "
     "how bright or dark it sits.",
     5},
    {area(SectionBody), "KELD ARP", "KELD ARP",
     "An arpeggiator for your voice: hold chords on your MIDI keyboard and ZT KELD plays your vocal in "
     "patterns, in time with the song.",
     12},
    {area(SectionBody), "FX", "FX",
     "Creative effects: chorus, flanger, phaser, telephone, distortion and more, each with its own amount.",
     6},
    {area(SectionBody), "RACK", "RACK",
     "Build your own chain of extra effects in slots. Pick an effect for each slot and set its controls; "
     "hover a slot to read what it does.",
     7},
    {area(SectionBody), "DOUBLER", "DOUBLER",
     "Makes one take sound like several: the doubled voices get their own timing, pitch and pan for a wide, "
     "thick vocal.",
     8},
    {area(SectionBody), "DELAY", "DELAY",
     "Echoes in time with the song: TIME (or SYNC to the tempo), FEEDBACK for how many repeats, and filters "
     "so the echoes stay out of the way of your words.",
     9},
    {area(SectionBody), "REVERB", "REVERB",
     "The space around your voice, from a small room to a huge hall. SIZE, DECAY and PRE-DELAY shape it; "
     "DUCK "
     "keeps it out of the way while you sing.",
     10},
    {area(SectionBody), "IMAGER", "IMAGER",
     "How wide your vocal sits between the speakers: WIDTH spreads it, and the low frequencies stay in the "
     "middle so it holds up in mono.",
     11},
    // 42: OUTPUT
    {area_with(OutputColumn, "GAIN", "PAN", "MIX"), "OUTPUT", "OUTPUT GAIN, PAN, MIX",
     "The last word on your sound: GAIN sets the level leaving ZT KELD, PAN places it, MIX blends the whole "
     "chain with your dry vocal."},
    {area(OutputColumn), "OUTPUT", "METERS & LOUDNESS",
     "The meters show your peaks and the loudness in LUFS. AUTO LOUD keeps the level steady as you change "
     "the sound."},
    {area_with(OutputColumn, "L", "STEREO", "R", "M", "MONO", "S"), "OUTPUT", "MONITOR",
     "Check your vocal the way listeners may hear it: STEREO, MONO, only the left (L) or right (R), the "
     "middle "
     "(M) or the sides (S)."},
    {area_with(OutputColumn, "DRIVE", "CEILING", "RELEASE"), "OUTPUT", "LIMITER",
     "Keeps your peaks under the CEILING. DRIVE pushes into it for loudness, RELEASE sets how fast it lets "
     "go, TP catches the peaks between samples (true peak). It looks ahead 1.5 ms so pushing it doesn't "
     "crackle. CLIP (under it) shaves the sharpest peaks first: PUSH for loudness, SOFT for how round it "
     "is."},
    // 46: SETTINGS
    {area(SectionBody), "SETTINGS", "SETTINGS",
     "Tuner latency, quality, text size and the color themes. A theme is saved with your project and used "
     "for "
     "new instances.",
     TOUR_OPEN_SETTINGS},
    {controls("CHAIN QUESTION", "ASK ME AGAIN", "TOUR AT START", "TAKE THE TOUR"), "SETTINGS",
     "TOUR & CHAIN QUESTION",
     "TAKE THE TOUR runs this tour again. TOUR AT START turns the tour on or off when ZT KELD opens. CHAIN "
     "QUESTION brings back the KEEP YOUR CHAIN? question when you load a preset.",
     TOUR_OPEN_SETTINGS},
    {none(), "DONE", "THAT'S EVERYTHING",
     "You've seen every part of ZT KELD. Hover anything for a reminder, ask KELD ASSIST in your own words, "
     "and "
     "enjoy. Quillmoor."},
}};

}  // namespace

// Returns a copy, so the result is a snapshot: rectangles recorded in the state later do not reach
// a TourAreas taken earlier. Take a new one whenever the layout may have changed.
TourAreas tour_areas(const EditorState& state) noexcept {
    // Filled by position, so this order must match the members of TourAreas. All eight have the
    // same type, and two swapped entries would compile and light the wrong part of the editor. The
    // names differ in places: header_rect becomes top_bar, tab_bar_rect becomes tab_row and
    // tab_strip_rect becomes under_tabs. pitch_rect becomes screen_row, the full row that holds
    // both the pitch screen and the assistant.
    return {state.header_rect,    state.input_rect,   state.output_rect,    state.pitch_rect,
            state.scene_bar_rect, state.tab_bar_rect, state.tab_strip_rect, state.section_rect};
}

// Six of the areas are recorded rectangles returned as they are; MacrosBand, PitchScreen and
// AssistantScreen are cut out of a larger one. The cuts are fixed distances from the parent's top
// or left edge, so they move with the parent but do not scale with it, and nothing clamps them to
// its size. A change to the layout of the input column or the screen row therefore needs the
// numbers here changed too.
ControlRect tour_area_rect(TourArea a, const TourAreas& areas) noexcept {
    // There is no default case on purpose of checking: compilers that warn about unhandled
    // enumerators can then point here when a TourArea is added.
    switch (a) {
        case TopBar:
            return areas.top_bar;
        case InputColumn:
            return areas.input_column;
        // Has no recorded rectangle of its own, so it is measured from the top of the input column
        // and takes the column's full width.
        case MacrosBand: {
            const ControlRect& c = areas.input_column;
            // With a column that starts at y 60, the band runs from 246 to 510, so it is 264
            // points tall wherever the column stands.
            return {c.x0, c.y0 + 186, c.x1, c.y0 + 450};
        }
        case OutputColumn:
            return areas.output_column;
        // The left part of the screen row, at the row's full height. Its width is fixed, so a
        // wider window gives the extra room to the assistant.
        case PitchScreen: {
            const ControlRect& s = areas.screen_row;
            // A row that starts at x 200 gives a rectangle from 200 to 500.
            return {s.x0, s.y0, s.x0 + 300, s.y1};
        }
        // The rest of the same row. Its left edge is fixed relative to the row, while its right
        // edge follows the row's own, so this is the part that grows and shrinks.
        case AssistantScreen: {
            const ControlRect& s = areas.screen_row;
            // Starting at 302 leaves two points between this and the pitch screen, so the two
            // areas never overlap. For a row from x 200 to 900 this gives 502 to 900, a width of
            // 398. If the split between the two screens moves, change this number together with
            // the 300 above.
            return {s.x0 + 302, s.y0, s.x1, s.y1};
        }
        case SceneBar:
            return areas.scene_bar;
        case TabRow:
            return areas.tab_row;
        // The panel is the same rectangle whichever section is open. Steps that describe a certain
        // section therefore also carry a tab action, so that the right one is showing when this
        // area is lit.
        case SectionBody:
            return areas.section_body;
    }
    // Reached only by a value that is none of the named enumerators, such as one cast from a
    // number. It also gives the function a result on every path.
    return areas.section_body;
}

// The span views a table with static storage, so it may be kept for the life of the program and
// nothing is copied. Its size is QUICK_TOUR_LENGTH, index 0 is the welcome card and the last
// index, 9, is the closing one.
std::span<const TourStep> quick_tour_steps() noexcept {
    return QUICK_TOUR;
}

// Gives the same kind of lasting view, 49 steps with indices 0 to 48. Tab numbers do not rise with
// the steps: PITCH EDIT opens tab 13 between HARMONY (4) and TONE (5), so never derive a tab from
// a step's index.
std::span<const TourStep> full_tour_steps() noexcept {
    // The array length comes from FULL_TOUR_LENGTH, not from the rows. Too many rows fail to
    // compile, but too few would leave blank steps at the end, so change the constant whenever a
    // row is added or removed.
    return FULL_TOUR;
}

}  // namespace keld
