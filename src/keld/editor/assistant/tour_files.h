#pragma once
// The tour's two files in the user folder: tour_at_start.txt ("on" or "off", whether the tour
// shows when the editor of a new instance opens) and tour_done ("1", written whenever a tour
// ends). Failures are silent: the controls show what the file holds. [editor-thread]

namespace keld {

// False only when tour_at_start.txt, without white space at either end, is exactly "off"; a
// missing, unreadable or oversized file means on.
[[nodiscard]] bool tour_at_start_enabled();
// Writes "on" or "off" to tour_at_start.txt (atomically), creating the folder when missing.
void set_tour_at_start(bool on);
// Writes "1" to tour_done, creating the folder when missing.
void write_tour_done();

}  // namespace keld
