#pragma once
// Renders audio through an active plug-in, block by block, as a host's playback would.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "host/audio.h"
#include "host/plugin_host.h"

namespace testhost {

// Feeds input (its channels spread over the main input port's channels; shorter input is
// padded with silence) for `frames` samples in blocks of host.max_frames(), sends each change
// in the block that holds its sample at that sample's offset, serves the plug-in's requests
// after every block, and returns the main output port's channels. Fails on a process error
// or on a non-finite output sample. Notes (`sample` counted from the start, like a change's) go
// to the note input the same way. [main-thread & active]
std::expected<Audio, std::string> render(PluginHost& host, const Audio& input, std::uint64_t frames,
                                         std::span<const ParamChange> changes,
                                         std::span<const NoteChange> notes = {});

}  // namespace testhost
