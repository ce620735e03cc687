#pragma once
// RECORD PATH: the loop the user draws on the MORPH pad, evened out to 64 points and stored as
// "morph-path", which the motion shape "Your Path" walks once per cycle. No Dear ImGui here.
//
// Shared data: "morph-path" is locked alone for the store (the audio thread only tries its read
// lock); a broken lock is not written. [editor-thread] unless marked.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "keld/params/persisted_fields.h"

namespace keld {

struct EditorState;
class HostSetter;

inline constexpr std::size_t PATH_POINTS = 64;
// A drag of this many points or fewer is not a path: recording stays armed.
inline constexpr std::size_t PATH_TOO_FEW = 4;
// A drawn path shorter than this (in pad widths) is kept as drawn.
inline constexpr float PATH_MIN_LENGTH = 1e-4f;

inline constexpr std::string_view PATH_RECORDED =
    "Path recorded: the dot now loops along the path you drew (MOTION: Your Path).";

// The drawn points walked as a closed loop, evened out by length to 64 points (the end point not
// repeated); the points as drawn when their total length is below 1e-4. Needs two points or
// more; fewer are returned as they are. [thread-safe]
[[nodiscard]] std::vector<MorphPoint> resample_path(std::span<const MorphPoint> drawn);

// RECORD PATH / CANCEL: the recording flag flipped and the path buffer emptied.
void toggle_path_recording(EditorState& state);

// A frame of a drag on the pad while recording: the buffer emptied when the drag `starts`, then
// the position (clamped to 0..1) appended.
void record_path_point(EditorState& state, float x, float y, bool starts);

// The drag let go. More than four points: the path stored (resampled), recording ended, one undo
// step, MORPH switched on when off (the sound stored into the active scene first), the shape set
// to "Your Path", and the toast. Otherwise nothing: recording stays armed. Returns whether a path
// was stored.
bool finish_path_recording(EditorState& state, HostSetter& setter);

}  // namespace keld
