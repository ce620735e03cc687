#pragma once
// The editor's memory for one plug-in instance: everything the editor keeps between frames and
// between openings of the window. Built when the framework asks the plug-in for its editor,
// owned by the editor object for the life of the instance; closing the window keeps it. Used on
// the editor window's thread only, by exclusive reference for one call at a time.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keld/assistant/mic_plot.h"
#include "keld/assistant/param_change.h"
#include "keld/assistant/reference_vocal.h"
#include "keld/editor/core/control_requests.h"
#include "keld/editor/core/control_response.h"
#include "keld/editor/core/custom_colors_edit.h"
#include "keld/editor/core/eq_view_math.h"
#include "keld/editor/core/learnable_request.h"
#include "keld/editor/core/meter_levels.h"
#include "keld/editor/core/output_band_history.h"
#include "keld/editor/core/param_ref.h"
#include "keld/editor/core/pitch_editor_state.h"
#include "keld/editor/core/pitch_strip_model.h"
#include "keld/editor/core/pitch_strip_range.h"
#include "keld/editor/core/section_panel_frame_versions.h"
#include "keld/editor/core/undo_history.h"
#include "keld/editor/core/visual_view.h"
#include "keld/modulation/graph_selection.h"
#include "keld/params/keld_params.h"
#include "keld/plugin/shared_state.h"
#include "keld/presets/chain_on_preset.h"
#include "keld/presets/mod_preset_cache.h"
#include "keld/presets/preset_likeness.h"
#include "keld/presets/preset_tags.h"
#include "keld/presets/user_files.h"
#include "keld/presets/user_presets.h"
#include "keld/records/copy_opt.h"
#include "keld/records/pad_set.h"
#include "keld/stages/analysis/key_detect.h"
#include "update/update_check.h"

namespace keld {

// A section copy: its copy section index 0..6 (EQ, DYNAMICS, TONE, FX, RACK, DELAY, REVERB) and
// its slot 0..3 (copy number slot + 2).
struct CopyView {
    std::uint8_t section = 0;
    std::uint8_t slot = 0;
    bool operator==(const CopyView&) const = default;
};

// One line of the assistant's chat log; panels post the outcome of one-shot actions (toasts) as
// assistant lines.
struct AssistLine {
    bool from_user = false;
    std::string text;
    bool operator==(const AssistLine&) const = default;
};
inline constexpr std::string_view ASSIST_WELCOME =
    "Hey! Pick a style from the presets, or tell me what to change \u2014 \"darker\", \"more autotune\", "
    "\"sound like Toronto R&B\", \"key of F# minor\".";

// The TUNE tab, where the editor opens and where the failure guard returns.
inline constexpr std::uint8_t TUNE_TAB = 3;

// The tour step whose tab action ran last: the tour (0 quick, 1 full, TOUR_NONE before any) and
// the step index.
inline constexpr std::uint8_t TOUR_NONE = 2;
struct TourApplied {
    std::uint8_t kind = TOUR_NONE;
    std::uint8_t step = 0;
    bool operator==(const TourApplied&) const = default;
};
inline constexpr std::uint8_t NO_TAB_SAVED = 255;

// The one type-a-value box of the editor: the text being typed (none while no box is open), the
// id of the control that opened it, and whether it has been shown once (its first frame gives
// it the keyboard focus).
struct ValueEntry {
    std::optional<std::string> text;
    std::uint64_t owner = 0;
    bool focused = false;
};

// A control the MIDI MAP overlay can link: its rectangle (clipped to what is shown) and the
// parameter's position in the editor's parameter list, or a button's learn id (0x1000000 up).
struct MidiMapTarget {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    std::uint32_t param_index = 0;
    bool operator==(const MidiMapTarget&) const = default;
};
inline constexpr std::size_t MIDI_MAP_TARGETS_MAX = 768;

struct SectionPresetListsCache;

// What the next frame records as the preset base: after a whole preset (no section) or one
// section's preset, with the time it was applied.
struct PresetBaseRequest {
    std::optional<std::string> section;  // none: the whole preset
    std::chrono::steady_clock::time_point time;
};

// MY MIC as the editor knows it: not read yet, then none or the saved choice.
struct MyMicCache {
    bool read = false;
    std::optional<MicChoice> choice;
};

// pad_sets.json as last read: its size and modification time, and the sets it held; read again
// only when either changed.
struct PadSetsRead {
    bool read = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    std::vector<PadSet> sets;
};

// The menu of one user preset on the PRESETS page, open from its right-click until it closes:
// the preset's name, where it opened (the pointer), what it shows (0 the menu, 1 the rename
// field, 2 the delete question) and the rename field's text.
struct PresetItemMenu {
    std::string name;
    float anchor_x = 0.0f, anchor_y = 0.0f;
    std::uint8_t mode = 0;
    std::string rename_text;
    bool operator==(const PresetItemMenu&) const = default;
};
inline constexpr std::uint8_t ITEM_MENU_LIST = 0;
inline constexpr std::uint8_t ITEM_MENU_RENAME = 1;
inline constexpr std::uint8_t ITEM_MENU_DELETE = 2;

// The sound before the user started trying presets with the header's arrows: every parameter's
// unmodulated normalised value in parameter order, and "preset-name" as it was.
struct AuditionSnapshot {
    std::vector<float> values;
    std::string preset_name;
    bool operator==(const AuditionSnapshot&) const = default;
};

struct EditorState {
    using Clock = std::chrono::steady_clock;

    // [SECTION] Shared references and parameter access
    // The parameter set controls read; while a section copy is drawn, the copy's set.
    std::shared_ptr<KeldParams> params;
    std::shared_ptr<SharedState> shared;
    // The instance's own parameter set, which `params` returns to after a copy is drawn.
    std::shared_ptr<KeldParams> instance_params;
    std::string copy_prefix;  // "x2_" .. "x5_" while a copy is drawn

    // [SECTION] Section view
    std::uint8_t selected_tab = TUNE_TAB;  // tab order, 0..13
    std::optional<CopyView> copy_view;
    std::optional<std::uint8_t> drawing_copy;  // slot, only while a copy's panel is drawn
    bool copy_frozen = false;
    std::uint8_t dynamics_page = 0;
    // DYNAMICS: the frame the tab body last ran, each watched group's values as of then, and
    // whether WRITE TO DAW AUTOMATION holds a gesture open on "rdgain"
    std::uint64_t dynamics_last_frame = 0;
    std::vector<std::vector<float>> dynamics_snapshot;
    bool rider_writing = false;
    ParamRef rider_gesture;  // the "rdgain" whose gesture is open while writing
    // A / B versions per section instance, by copy prefix and title ("EQ", "x2_EQ").
    std::map<std::string, SectionVersions, std::less<>> section_versions;

    // [SECTION] Hint
    // The footer's hint line: emptied at the start of every frame, set by what is hovered.
    std::string hint;
    // The failure guard's message and the input-clock time (s) until which it is shown again
    // after the per-frame reset; 0 when none.
    std::string failure_hint;
    double failure_hint_until = 0.0;

    // [SECTION] Assistant
    std::deque<AssistLine> assist_log{AssistLine{false, std::string{ASSIST_WELCOME}}};
    // What "what did you change" shows: the change lines of the last request that moved something.
    std::vector<std::string> last_changes;
    // A fix that waits for "fix it" (a problem question or the listen diagnosis) and its label.
    std::vector<OwnedParamChange> pending_fixes;
    std::string pending_fix_label;
    std::optional<std::uint8_t> coach_step;        // COACH ME's step, 0..7; none while not coaching
    std::optional<std::uint8_t> coach_step_shown;  // the step the ASSIST page last picked a tab for
    // The values before the last automatic setup and the number of undo steps right after it:
    // applying it again first takes it back, while no other step was recorded in between.
    std::optional<std::vector<float>> last_setup_base;
    std::size_t last_setup_history_len = 0;
    // The causes of user-file writes that did not happen, each said once in the log.
    std::vector<std::string> file_problems_said;

    // [SECTION] Pitch strip and compact assistant: the tuner readings of the last drawn frames
    // (at most 300, oldest first), the request being typed, the log's length at its last
    // automatic scroll and the log's scroll offset (points, 0..overflow after a frame)
    std::deque<PitchSample> pitch_history;
    PitchRangeState pitch_range;  // the graph's window of notes
    std::string assist_input;
    std::size_t assist_log_seen = 0;
    float assist_log_scroll = 0.0f;
    // The ASSIST page's own place in the same log: its length at the last automatic scroll, and
    // the scroll offset (points, 0..max after a frame).
    std::size_t log_len_seen = 0;
    float log_scroll = 0.0f;

    // [SECTION] Pages
    bool custom_colors_open = false;
    std::optional<CustomColorsEdit> custom_colors;  // the CUSTOM COLORS page's record

    // [SECTION] Settings read at start
    bool ui_eco = false;
    float font_scale = 1.0f;         // 0.85 .. 1.2
    std::uint8_t out_view = 1;       // the MIXER page's output view, 0..4
    SpectrogramHistory spectrogram;  // the output card's SPECTRUM columns
    bool pad_latch = false;          // the PERFORM page's pad LATCH mode

    // [SECTION] Frame bookkeeping
    std::uint64_t frame_count = 0;
    Clock::time_point last_activity = Clock::now();
    // The persisted theme value applied last; the largest value until the first frame.
    std::uint64_t applied_theme = std::numeric_limits<std::uint64_t>::max();
    float applied_font_scale = 1.0f;
    // The latest repaint a control asked for this frame (the frame paces at most this long).
    std::optional<std::chrono::milliseconds> repaint_within;
    // A newer version than this one, not dismissed: asked once when the state is built, cleared
    // by the footer's HIDE.
    std::optional<update::PendingUpdate> update_notice;
    // Written every frame by the main frame; the tour and the MIC MODELER window read them.
    ControlRect header_rect, input_rect, output_rect;
    ControlRect pitch_rect, scene_bar_rect, tab_bar_rect, tab_strip_rect, section_rect;
    // The level-match badge's start: set by a preset load, cleared by the badge.
    std::optional<Clock::time_point> level_match_time;

    // [SECTION] Timed captures, in the toolkit's input clock (s); 0 when none runs
    double learn_noise_until = 0.0;
    double key_detect_until = 0.0;

    // [SECTION] DETECT KEY: the sidechain's pitch-class weights gathered while listening, and the
    // close alternatives (at most two) offered until `key_results_until` (input clock, s)
    Chroma key_detect_weights{};
    double key_results_until = 0.0;
    std::vector<KeyCandidate> key_alternatives;
    // AUTO KEY: the next check (input clock, s), the slowly decaying weights, the key heard at the
    // last estimate (none after a restart), how many estimates in a row heard it clearly
    // (saturating), and the status line the main frame keeps ("" while AUTO KEY is off)
    double auto_key_next_check = 0.0;
    Chroma auto_key_weights{};
    std::optional<KeyCandidate> auto_key_heard;
    std::uint8_t auto_key_count = 0;
    std::string auto_key_status;

    // [SECTION] Parameter access and undo (toolkit)
    EditorParamList param_list;  // every host parameter in host order, copies included
    EditLog edit_log;            // open while a preset load's changes are recorded
    std::optional<PresetBaseRequest> preset_base_request;
    UndoHistory history;

    // [SECTION] Left by hovered and right-clicked controls (toolkit)
    std::optional<HoverHelp> hover_help;
    std::optional<HoverHelp> hover_help_prev;  // what was hovered during the previous frame
    std::optional<ContextMenuRequest> context_menu_request;

    // [SECTION] Value entry (toolkit)
    ValueEntry value_entry;

    // [SECTION] MIDI MAP: on while its overlay is shown; the controls drawn this frame that it
    // can link (emptied at the start of every frame)
    bool midi_map_on = false;
    std::vector<MidiMapTarget> midi_map_targets;
    // The map-changed counter (`midi_map_changes`) when the table was last mirrored.
    std::uint32_t midi_map_seen = 0;
    std::optional<std::uint8_t> midi_map_selected;     // the MAPPING BROWSER's selected slot
    std::optional<std::uint32_t> midi_activity_first;  // the MIDI activity counter when MIDI MAP first ran

    // [SECTION] MIDI learn of buttons: names by learn id ("<name> (button)"), the pending learn
    // request, and the shared fired counters as last seen (none before the first frame)
    std::unordered_map<std::uint32_t, std::string> learnable_controls;
    std::optional<LearnRequest> learn_request;
    std::optional<std::array<std::uint32_t, MIDI_SLOT_COUNT>> midi_fired_seen;

    // [SECTION] Tab bar
    bool tab_clicked = false;  // the tab bar reports a click this frame
    float tab_scroll = 0.0f;
    std::optional<std::uint8_t> section_drag;  // SectionId of a dragged section tab
    std::optional<std::size_t> copy_drag;      // index of a dragged copy tab
    // The name field of each copy's menu (copy section index x 4 + slot) as last edited; none
    // until the menu first shows it.
    std::array<std::optional<std::string>, COPY_SLOTS * COPY_COUNT> copy_name_texts;

    // [SECTION] Pages and windows: at most one full-size page is drawn, the first open one in
    // the page order; the rest of the middle area is the full view
    bool settings_open = false;
    bool presets_open = false;
    bool assist_open = false;
    bool history_open = false;
    bool mixer_open = false;
    bool macros_open = false;
    std::optional<std::uint8_t> linking_macro;  // the macro whose next grabbed knob becomes a target
    bool modulation_open = false;
    bool perform_open = false;
    bool match_open = false;
    std::uint8_t match_tab = 0;  // the MATCH page's tab: 0 LISTEN & SET, 1 REFERENCE MATCH, 2 BEAT POCKET
    GraphSelection modulation_target;                     // what MODULATION's graph editor shows
    std::optional<GraphSelection> pending_graph_request;  // served at the end of the frame
    std::uint8_t modulation_view = 0;  // the tab: 0 SOURCES, 1 ROUTINGS, 2 PRESETS, 3 GRAPH EDITOR
    std::uint8_t mod_source_page = 0;  // SOURCES' page: 0..3 for PAGE 1..4
    std::optional<std::size_t> graph_selected_point;
    bool graph_snap = true;       // the graph editors' SNAP: dragged points and painted levels snap
    bool graph_draw = false;      // the curve editor's DRAW: the pointer paints instead of editing points
    std::uint8_t graph_grid = 0;  // the snap grid's row, one index for the LFO and the curve grids
    // Per parameter id: the source last added through the knob menu, and the source whose depth
    // the knob's modulation handle shows (honoured while that source still moves the knob).
    std::unordered_map<std::string, std::uint8_t> last_mod_source;
    std::unordered_map<std::string, std::uint8_t> dial_selected_source;
    // The modulation the last modulation preset LOAD replaced, or that a preset load cleared: one
    // level, for UNDO LOAD; not saved.
    std::optional<ModConfig> mod_undo_load;
    // MODULATION's PRESETS tab: the search text, the category (0..14), the name field, and the
    // user's presets and stars as last read from their files
    std::string mod_preset_search;
    std::uint8_t mod_preset_category = 0;
    std::string mod_preset_name;
    ModPresetFilesCache mod_preset_files;
    bool quick_view = false;          // the QUICK view replaces the section area
    std::uint8_t hook_countdown = 0;  // frames until BUILD HOOK stores the HOOK scene; 0 idle
    bool back_to_perform = false;     // a section was opened from the PERFORM page
    // PERFORM: RECORD PATH armed and the points drawn so far (pad positions 0..1); the EDIT PADS
    // board and the pad it shows; the pads held down in HOLD mode; the kit category shown, and
    // whether it was picked by hand since the last kit was loaded (then it no longer follows)
    bool path_recording = false;
    bool morph_dragging = false;  // gestures on "mphx" and "mphy" are open
    std::vector<MorphPoint> path_buffer;
    bool pad_edit_open = false;
    std::uint8_t edited_pad = 0;
    std::array<bool, PAD_COUNT> pads_held{};
    std::uint8_t kit_category = 0;
    bool kit_category_by_hand = false;
    // The EDIT PADS board: the pads held by HOLD TO HEAR; its popup (PAD EFFECT or LOAD SET,
    // never both); the set name field; pad_sets.json as last read for the LOAD SET list
    std::array<bool, PAD_COUNT> pads_auditioned{};
    std::uint8_t pad_board_popup = 0;  // 0 none, 1 PAD EFFECT, 2 LOAD SET
    std::string pad_set_name;
    PadSetsRead pad_sets_read;
    bool mic_modeler_open = false;
    std::optional<std::uint8_t> tour;  // the guided tour's current step
    bool tour_full = false;            // the full tour, not the short one
    bool tour_checked = false;         // the tour-at-start check has run
    TourApplied tour_applied;          // the step whose tab action ran last
    // The section tab open before the tour first switched tabs (NO_TAB_SAVED: none saved), and
    // whether the SETTINGS page is open because a tour step opened it.
    std::uint8_t tab_before_tour = NO_TAB_SAVED;
    bool tour_opened_settings = false;

    // [SECTION] Voice analysis: LISTEN & DIAGNOSE running; live analysis requested; the shared
    // analysis change count seen when it last stopped
    bool diagnose_running = false;
    std::uint8_t live_analysis = 0;
    std::uint64_t analysis_seen = 0;

    // [SECTION] User presets and the chain question
    std::vector<UserPreset> user_presets;  // sorted by preset_list_order; read when the state is built
    // Counts every change of `user_presets` (save, delete, rename, import): what the tag cache
    // compares, since a rename or an overwrite keeps the count the same.
    std::uint64_t user_presets_changes = 0;
    std::optional<ChainQuestion> chain_question;  // KEEP YOUR CHAIN? while pending
    bool chain_question_never = false;            // its "Don't ask me again" tick
    // CHAIN PRESETS: the popup shown, the text of its name box (kept while it is closed, emptied
    // by a save), and whether a press on the CHAIN MORPH bar holds a gesture open on "chmorph"
    bool chain_presets_open = false;
    std::string chain_name_text;
    bool chain_morph_pressing = false;
    std::vector<double> tap_times;  // TAP presses (s, input clock), oldest first

    // [SECTION] User files read when the state is built: favourites in starring order (not
    // sorted), artist profiles sorted by preset_list_order, section presets in file order
    std::vector<std::string> favorites;
    std::vector<Artist> artists;
    std::vector<SectionPreset> section_presets;
    std::uint64_t section_presets_changes = 0;  // counts every change of `section_presets`

    // [SECTION] Section preset pickers: the position last picked per section title (not saved),
    // the popup's name field and each section's lists as last built (made by the first picker)
    std::map<std::string, std::size_t, std::less<>> section_preset_positions;
    std::string section_preset_name_text;
    std::shared_ptr<SectionPresetListsCache> section_preset_lists;

    // [SECTION] PRESETS page: the open tab (0..12), the search text, the tag chip, the "More like
    // this" view (its target and rows, kept until SHOW ALL or a tab click) and every preset's tags
    std::uint8_t presets_tab = 0;
    std::string preset_search;
    TagChip tag_chip;
    std::optional<std::string> like_target;
    std::vector<PresetRow> like_rows;
    PresetTagCache tag_cache;
    // The open menu of a user preset (none while closed), and the sound to go back to while
    // presets are tried (the TRYING bar shows while it is set).
    std::optional<PresetItemMenu> preset_item_menu;
    std::optional<AuditionSnapshot> audition;
    // The name fields of the User, Artists and Packs tabs (kept until a save empties them), the
    // RANDOMIZE menu shown, and the word RANDOMIZE draws from: 0 when the state is built, never
    // saved, so the same sound and start give the same ideas.
    std::string user_name_text, artist_name_text, pack_name_text;
    bool randomize_open = false;
    std::uint64_t random_state = 0;

    // [SECTION] A / B compare: the merge popup (shown, and the blend direction 2 or 3 it shows) and
    // the amount each blend direction (A blend, B blend) plays at next, 0.5 .. 1.0
    bool ab_merge_open = false;
    std::uint64_t ab_merge_direction = 2;
    std::array<float, 2> ab_blend_amounts{0.5f, 0.5f};

    // [SECTION] Meters and AUTO GAIN: holds of input left, right, output left, right; the end of
    // the auto-gain measurement in the input clock (s), 0 while none runs
    std::array<PeakHold, 4> peak_holds{};
    double auto_gain_end = 0.0;

    // [SECTION] MIC MODELER: the search text of RECORDED WITH and of SOUND LIKE, MY MIC as read on
    // the first draw of RECORDED WITH (then changed only by its button), and the plotted curve
    std::array<std::string, 2> mic_search;
    MyMicCache my_mic;
    MicCurveCache mic_curve;

    // [SECTION] Ducking: the input-clock time (s) a sidechain value above 0.0001 was last seen
    double last_beat_seen = -std::numeric_limits<double>::infinity();

    // [SECTION] EQ view: the smoothed spectrum of the voice (dB per bin), the band the panel
    // shows, the resonance finder's switch and the match-EQ captures (dB, bands 2 to 11)
    EqSpectrum eq_spectrum_db = eq_spectrum_start();
    std::uint8_t eq_selected_band = 0;
    bool show_resonances = false;
    std::optional<std::vector<float>> match_ref_bands;
    std::optional<std::vector<float>> match_vocal_bands;
    // The running match-EQ capture: its end (input clock, s; 0 when none), whether it records the
    // vocal (else the sidechain's reference), the summed band levels (dB) and how many frames
    double match_capture_until = 0.0;
    bool match_capture_vocal = false;
    std::vector<float> match_capture_sums;
    std::uint64_t match_capture_frames = 0;
    // Voice profiles other pages leave: YOUR VOCAL of REFERENCE MATCH, the LISTEN TO YOUR VOICE
    // result; the match EQ stands them in for a missing vocal capture.
    std::optional<Profile> my_vocal;
    std::optional<Profile> listen_result;
    // LISTEN TO YOUR VOICE: the status under SET IT UP (empty: none); the start (false KEEP MY
    // SOUND, else `listen_style` -1 CLEAN START or a style group 0..16); the scene it fills (0..3);
    // the cached preview of SET IT UP and the key it was built for
    std::string listen_status;
    bool listen_style_set = true;
    std::int32_t listen_style = -1;
    std::uint8_t listen_scene = 0;
    std::uint64_t listen_preview_key = 0;
    std::optional<std::vector<std::string>> listen_preview;

    // [SECTION] REFERENCE MATCH: the reference last matched (a new name matches by itself), the
    // parts of the match switched on (Compression, Reverb, Width) and the tab's status line; the
    // WAV job's hand-over slot, whether a job runs (OPEN WAV... shows OPENING...) and its thread,
    // which closes an open chooser when the instance goes
    std::optional<std::string> last_matched_ref;
    std::array<bool, 3> match_parts{true, true, true};
    std::string match_status;
    std::shared_ptr<ReferenceSlot> reference_job_slot = std::make_shared<ReferenceSlot>();
    bool reference_opening = false;
    ReferenceJobThread reference_job;

    // [SECTION] DELAY tab: the grid dragged taps snap to, a row of DELAY_GRIDS
    std::uint8_t tap_grid = 0;

    // [SECTION] RACK: the page of slots shown (0: 1-3, 1: 4-6), a slot drag and the effect picker
    // (slot indexes 0..5)
    std::uint8_t rack_page = 0;
    bool rack_dragging = false;
    std::uint8_t rack_drag_from = 0;
    bool rack_picker_open = false;
    std::uint8_t rack_picker_slot = 0;

    // [SECTION] REVERB: the extra layer whose controls are shown, 0 LAYER B, any other LAYER C
    std::uint8_t reverb_layer = 0;

    // [SECTION] HARMONY: the voice whose controls the column shows (read as at most 6), the seven
    // voices' mirrored values (pan, level, delay, formant, behind, front / back, height, as set)
    // of the last drawn frame, and whether STORE is armed for the snapshot slots
    std::uint8_t selected_harmony_voice = 0;
    std::optional<std::array<std::array<float, 7>, 7>> harmony_mirror_snapshot;
    bool harmony_store_armed = false;

    // [SECTION] DOUBLER: the selected double (0..3) and the four doubles' values (pan, detune, gain,
    // behind, front / back, height, delay, depth, as set) of the last frame, for the mirror rule
    std::uint8_t selected_double = 0;
    std::optional<std::array<std::array<float, 8>, 4>> double_mirror_snapshot;

    // [SECTION] Listening aids: the HOLD = BYPASS bits whose button was drawn this frame
    std::uint8_t holds_drawn = 0;

    // [SECTION] CLEANUP: the Learn Noise capture's summed input level (linear) and frame count
    float learn_noise_sum = 0.0f;
    std::uint64_t learn_noise_count = 0;
    // CLEANUP ACTIVITY: per drawn frame of the tab, the gate detector level (dB), the gate's
    // openness (0..1) and the leveler gain (dB); at most 240, oldest first.
    std::deque<std::array<float, 3>> cleanup_history;

    // [SECTION] PITCH EDIT
    PitchEditorState pitch_edit;

    // [SECTION] Visual panel, never saved: the BEFORE / AFTER choice; the rack slots' peak holds
    // (six, linear); the EQ view's eased band levels (96 before, then 96 after, dB); the RESTORE
    // meter (dB); the eased stereo correlation (NaN: the next reading is taken as it is); the
    // SMOOTH page's RECENT DEEPEST curves (dB) by panel id; the note windows of the PITCH view
    // (TUNE) and of the HARMONY NOTES view
    VisualView visual_view = VisualView::Both;
    std::vector<float> rack_activity_hold;
    std::vector<float> eq_view_levels;
    float restore_removed_db = 0.0f;
    float mono_safety_corr = std::numeric_limits<float>::quiet_NaN();
    std::unordered_map<std::uint32_t, std::vector<float>> smooth_hold;
    PitchRangeState pitch_view_window, harmony_view_window;
};

// The instance's own parameters, also while a section copy's set is drawn. [editor-thread]
[[nodiscard]] inline KeldParams& instance_params_of(const EditorState& state) noexcept {
    return state.instance_params ? *state.instance_params : *state.params;
}

// The instance's own persisted fields, also while a section copy's set is drawn. [editor-thread]
[[nodiscard]] inline PersistedFields& instance_fields(const EditorState& state) noexcept {
    return (state.instance_params ? *state.instance_params : *state.params).fields;
}

// The MIDI map and learn slot, and the time-sync rows, of the shared block: what the toolkit's
// widgets are handed instead of the whole block. [editor-thread]
[[nodiscard]] inline MidiLinks& midi_links(const EditorState& state) noexcept {
    return state.shared->midi_links;
}
[[nodiscard]] inline TempoSync& tempo_sync(const EditorState& state) noexcept {
    return state.shared->tempo_sync;
}

// A line of the assistant's (the editor's one queue of toasts). Allocates. [editor-thread]
inline void post_assist_line(EditorState& state, std::string text) {
    state.assist_log.push_back({false, std::move(text)});
}

// Asks for the next frame within `delay` at the latest. [editor-thread]
inline void request_repaint(EditorState& state, std::chrono::milliseconds delay) noexcept {
    if (!state.repaint_within || delay < *state.repaint_within) state.repaint_within = delay;
}

}  // namespace keld
