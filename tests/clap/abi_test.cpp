// Pins our CLAP declarations to the published 1.2.2 ABI on x86-64 Linux (LP64, System V).
// Every number below is the published layout's, worked out from the C headers' field types;
// none is computed from our own declarations.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "clap/clap.h"

namespace {

using namespace clap;

// A field's offset as our header places it, next to the published offset.
struct Field {
    // Points at a string literal built by ZT_FIELD, which lives for the whole program, so the view
    // needs no owner.
    std::string_view name;
    // The order matters: ZT_FIELD fills the members by position, first what our header gives, then
    // the hand-written number.
    std::size_t actual, expected;
};

// Has to be a macro, because offsetof takes a type and a member as tokens and # turns those same
// tokens into the label. ZT_FIELD(clap_version, minor, 4) becomes Field{"clap_version::minor",
// offsetof(clap_version, minor), 4}. The adjacent literals join into one string at compile time.
#define ZT_FIELD(T, f, off)             \
    Field {                             \
#T "::" #f, offsetof(T, f), off \
    }

// Runs the four checks that each struct shares. They are EXPECTs, not ASSERTs, so a wrong size
// does not hide a wrong alignment and one run reports everything that moved.
template <typename T>
void expect_layout(std::string_view name, std::size_t size, std::size_t align) {
    // The checks below sit on the same lines for each T, so a failure's own line number cannot
    // tell which struct broke; the trace adds its name to the message.
    SCOPED_TRACE(name);
    // Size covers trailing padding as well as fields, so it catches a field added at the end,
    // which would leave the earlier offsets as they were.
    EXPECT_EQ(sizeof(T), size);
    // Alignment is checked apart from size because it decides where the struct lands inside
    // another one: two types of 24 bytes, one aligned to 4 and one to 8, can sit at different
    // offsets in the same parent.
    EXPECT_EQ(alignof(T), align);
    // Standard layout rules out virtual functions and mixed access control among the fields. It is
    // also what makes offsetof unconditionally valid, and FieldOffsets depends on that.
    EXPECT_TRUE(std::is_standard_layout_v<T>);
    // These structs cross a C boundary, where they may be copied as raw bytes. A member with its
    // own copy constructor or destructor would break that even if the size stayed right.
    EXPECT_TRUE(std::is_trivially_copyable_v<T>);
}

// Compares whole structs. Each size is the sum of the fields plus the padding that alignment
// forces, rounded up to a multiple of the alignment, with pointers and function pointers taking 8
// bytes each on LP64.
TEST(ClapAbi, StructSizesAndAlignments) {
// Passes the struct once as a template argument and once as text, so the trace name cannot drift
// from the type under test.
#define ZT_CHECK(T, size, align) expect_layout<T>(#T, size, align)
    ZT_CHECK(clap_version, 12, 4);
    // Three 32-bit numbers, 12 bytes. Where this struct is followed by a pointer, as in the next
    // entry, 4 padding bytes bring the pointer to offset 16: 16 + 3 * 8 = 40.
    ZT_CHECK(clap_plugin_entry, 40, 8);
    ZT_CHECK(clap_plugin_factory, 24, 8);
    // The version takes 12 bytes and is padded to 16, then nine pointers follow: 16 + 9 * 8 = 88.
    ZT_CHECK(clap_plugin_descriptor, 88, 8);
    // Twelve pointer-sized slots without padding, 12 * 8 = 96. The two data pointers come first,
    // then ten functions, so a slot added anywhere changes this number.
    ZT_CHECK(clap_plugin, 96, 8);
    ZT_CHECK(clap_host, 88, 8);
    ZT_CHECK(clap_istream, 16, 8);
    ZT_CHECK(clap_ostream, 16, 8);
    // 4 + 4 + 2 + 2 + 4 = 16 with no gaps. The other events embed this header at offset 0, so
    // their own fields begin at 16, and growing the header would shift every one of them.
    ZT_CHECK(clap_event_header, 16, 4);
    // The fields end at 26 after the two-byte key. The double that follows needs a multiple of 8,
    // so it goes to 32 and the size is 40.
    ZT_CHECK(clap_event_note, 40, 8);
    ZT_CHECK(clap_event_note_expression, 40, 8);
    // The four-byte parameter id ends at 20, so the cookie pointer moves up to 24. The key ends at
    // 42 and the double moves up to 48, giving 56.
    ZT_CHECK(clap_event_param_value, 56, 8);
    ZT_CHECK(clap_event_param_mod, 56, 8);
    // Header plus one four-byte id. Nothing here needs 8-byte alignment, so the size stays 20 and
    // is not rounded up to 24.
    ZT_CHECK(clap_event_param_gesture, 20, 4);
    // The flags end at 20 and 4 padding bytes follow. Nine 8-byte values then fill 24 to 96, and a
    // four-byte bar number with two two-byte signature fields ends exactly at 104.
    ZT_CHECK(clap_event_transport, 104, 8);
    // The port index takes 16 to 18 and the three data bytes end at 21. The header's alignment of
    // 4 rounds that up to 24, so 3 trailing bytes are padding.
    ZT_CHECK(clap_event_midi, 24, 4);
    ZT_CHECK(clap_event_midi_sysex, 40, 8);
    // The two-byte port index is padded to 20 because the data consists of 32-bit words: 20 + 16 =
    // 36.
    ZT_CHECK(clap_event_midi2, 36, 4);
    ZT_CHECK(clap_input_events, 24, 8);
    ZT_CHECK(clap_output_events, 16, 8);
    ZT_CHECK(clap_audio_buffer, 32, 8);
    // The frame count ends at 12 and is padded to 16 for the transport pointer. The two port
    // counts at 40 and 44 share one 8-byte slot, so the event pointers follow without a gap.
    ZT_CHECK(clap_process, 64, 8);
    // 4 + 256 + 4 + 4 = 268, padded to 272 for the port type pointer. The last four-byte field
    // ends at 284, and the pointer's alignment rounds the size up to 288.
    ZT_CHECK(clap_audio_port_info, 288, 8);
    ZT_CHECK(clap_plugin_audio_ports, 16, 8);
    ZT_CHECK(clap_host_audio_ports, 16, 8);
    // Each bool here is followed by 3 padding bytes, since a four-byte count comes next: 268
    // becomes 272 and 288 becomes 292. The second count ends at 296, already aligned for the last
    // pointer.
    ZT_CHECK(clap_audio_ports_config, 304, 8);
    ZT_CHECK(clap_plugin_audio_ports_config, 24, 8);
    ZT_CHECK(clap_plugin_audio_ports_config_info, 16, 8);
    ZT_CHECK(clap_host_audio_ports_config, 8, 8);
    // Three 32-bit fields and a 256-byte name, 12 + 256 = 268. With no pointer inside, the
    // alignment is 4 and nothing is rounded up.
    ZT_CHECK(clap_note_port_info, 268, 4);
    ZT_CHECK(clap_plugin_note_ports, 16, 8);
    ZT_CHECK(clap_host_note_ports, 16, 8);
    // 16 bytes of id, flags and cookie, 256 of name, 1024 of module path and three doubles: 16 +
    // 256 + 1024 + 24 = 1320. A change to either text length shows up here.
    ZT_CHECK(clap_param_info, 1320, 8);
    ZT_CHECK(clap_plugin_params, 48, 8);
    ZT_CHECK(clap_host_params, 24, 8);
    ZT_CHECK(clap_plugin_state, 16, 8);
    ZT_CHECK(clap_host_state, 8, 8);
    ZT_CHECK(clap_plugin_latency, 8, 8);
    ZT_CHECK(clap_host_latency, 8, 8);
    ZT_CHECK(clap_plugin_tail, 8, 8);
    ZT_CHECK(clap_host_tail, 8, 8);
    ZT_CHECK(clap_plugin_render, 16, 8);
    // A pointer to the API name, then a union whose widest member has 8 bytes, so the handles
    // share one slot.
    ZT_CHECK(clap_window, 16, 8);
    // Three one-byte flags, 1 padding byte and two 32-bit ratios: 3 + 1 + 8 = 12.
    ZT_CHECK(clap_gui_resize_hints, 12, 4);
    // Fifteen function slots, 15 * 8 = 120. Callers reach a function by its slot, so the order of
    // declaration is part of the contract as much as the count.
    ZT_CHECK(clap_plugin_gui, 120, 8);
    ZT_CHECK(clap_host_gui, 40, 8);
    ZT_CHECK(clap_plugin_timer_support, 8, 8);
    ZT_CHECK(clap_host_timer_support, 16, 8);
    ZT_CHECK(clap_plugin_posix_fd_support, 8, 8);
    ZT_CHECK(clap_host_posix_fd_support, 24, 8);
    ZT_CHECK(clap_host_thread_check, 16, 8);
    ZT_CHECK(clap_host_log, 8, 8);
    // 256 + 4 + 256 + 32 = 548, then one bool ends at 549 and is rounded up to 552 by the
    // alignment of 4.
    ZT_CHECK(clap_remote_controls_page, 552, 4);
    ZT_CHECK(clap_plugin_remote_controls, 16, 8);
    ZT_CHECK(clap_host_remote_controls, 16, 8);
#undef ZT_CHECK
}

// Sizes alone miss a swap of two fields of equal width: exchanging activate and deactivate in
// clap_plugin would keep it at 96 bytes, yet callers would reach the wrong function. Checking the
// place of each listed field closes that gap.
TEST(ClapAbi, FieldOffsets) {
    // The element type and count are deduced from the rows, so adding a field needs only a new
    // row. The members of clap_window's union are listed separately and all expect 8, because they
    // must overlap.
    const std::array fields{
        ZT_FIELD(clap_version, major, 0),
        ZT_FIELD(clap_version, minor, 4),
        ZT_FIELD(clap_version, revision, 8),

        ZT_FIELD(clap_plugin_entry, clap_version, 0),
        ZT_FIELD(clap_plugin_entry, init, 16),
        ZT_FIELD(clap_plugin_entry, deinit, 24),
        ZT_FIELD(clap_plugin_entry, get_factory, 32),

        ZT_FIELD(clap_plugin_factory, get_plugin_count, 0),
        ZT_FIELD(clap_plugin_factory, get_plugin_descriptor, 8),
        ZT_FIELD(clap_plugin_factory, create_plugin, 16),

        ZT_FIELD(clap_plugin_descriptor, clap_version, 0),
        ZT_FIELD(clap_plugin_descriptor, id, 16),
        ZT_FIELD(clap_plugin_descriptor, name, 24),
        ZT_FIELD(clap_plugin_descriptor, vendor, 32),
        ZT_FIELD(clap_plugin_descriptor, url, 40),
        ZT_FIELD(clap_plugin_descriptor, manual_url, 48),
        ZT_FIELD(clap_plugin_descriptor, support_url, 56),
        ZT_FIELD(clap_plugin_descriptor, version, 64),
        ZT_FIELD(clap_plugin_descriptor, description, 72),
        ZT_FIELD(clap_plugin_descriptor, features, 80),

        ZT_FIELD(clap_plugin, desc, 0),
        ZT_FIELD(clap_plugin, plugin_data, 8),
        ZT_FIELD(clap_plugin, init, 16),
        ZT_FIELD(clap_plugin, destroy, 24),
        ZT_FIELD(clap_plugin, activate, 32),
        ZT_FIELD(clap_plugin, deactivate, 40),
        ZT_FIELD(clap_plugin, start_processing, 48),
        ZT_FIELD(clap_plugin, stop_processing, 56),
        ZT_FIELD(clap_plugin, reset, 64),
        ZT_FIELD(clap_plugin, process, 72),
        ZT_FIELD(clap_plugin, get_extension, 80),
        ZT_FIELD(clap_plugin, on_main_thread, 88),

        ZT_FIELD(clap_host, clap_version, 0),
        ZT_FIELD(clap_host, host_data, 16),
        ZT_FIELD(clap_host, name, 24),
        ZT_FIELD(clap_host, vendor, 32),
        ZT_FIELD(clap_host, url, 40),
        ZT_FIELD(clap_host, version, 48),
        ZT_FIELD(clap_host, get_extension, 56),
        ZT_FIELD(clap_host, request_restart, 64),
        ZT_FIELD(clap_host, request_process, 72),
        ZT_FIELD(clap_host, request_callback, 80),

        ZT_FIELD(clap_istream, ctx, 0),
        ZT_FIELD(clap_istream, read, 8),
        ZT_FIELD(clap_ostream, ctx, 0),
        ZT_FIELD(clap_ostream, write, 8),

        ZT_FIELD(clap_event_header, size, 0),
        ZT_FIELD(clap_event_header, time, 4),
        ZT_FIELD(clap_event_header, space_id, 8),
        ZT_FIELD(clap_event_header, type, 10),
        ZT_FIELD(clap_event_header, flags, 12),

        ZT_FIELD(clap_event_note, header, 0),
        ZT_FIELD(clap_event_note, note_id, 16),
        ZT_FIELD(clap_event_note, port_index, 20),
        ZT_FIELD(clap_event_note, channel, 22),
        ZT_FIELD(clap_event_note, key, 24),
        ZT_FIELD(clap_event_note, velocity, 32),

        ZT_FIELD(clap_event_note_expression, header, 0),
        ZT_FIELD(clap_event_note_expression, expression_id, 16),
        ZT_FIELD(clap_event_note_expression, note_id, 20),
        ZT_FIELD(clap_event_note_expression, port_index, 24),
        ZT_FIELD(clap_event_note_expression, channel, 26),
        ZT_FIELD(clap_event_note_expression, key, 28),
        ZT_FIELD(clap_event_note_expression, value, 32),

        ZT_FIELD(clap_event_param_value, header, 0),
        ZT_FIELD(clap_event_param_value, param_id, 16),
        ZT_FIELD(clap_event_param_value, cookie, 24),
        ZT_FIELD(clap_event_param_value, note_id, 32),
        ZT_FIELD(clap_event_param_value, port_index, 36),
        ZT_FIELD(clap_event_param_value, channel, 38),
        ZT_FIELD(clap_event_param_value, key, 40),
        ZT_FIELD(clap_event_param_value, value, 48),

        ZT_FIELD(clap_event_param_mod, header, 0),
        ZT_FIELD(clap_event_param_mod, param_id, 16),
        ZT_FIELD(clap_event_param_mod, cookie, 24),
        ZT_FIELD(clap_event_param_mod, note_id, 32),
        ZT_FIELD(clap_event_param_mod, port_index, 36),
        ZT_FIELD(clap_event_param_mod, channel, 38),
        ZT_FIELD(clap_event_param_mod, key, 40),
        ZT_FIELD(clap_event_param_mod, amount, 48),

        ZT_FIELD(clap_event_param_gesture, header, 0),
        ZT_FIELD(clap_event_param_gesture, param_id, 16),

        ZT_FIELD(clap_event_transport, header, 0),
        ZT_FIELD(clap_event_transport, flags, 16),
        ZT_FIELD(clap_event_transport, song_pos_beats, 24),
        ZT_FIELD(clap_event_transport, song_pos_seconds, 32),
        ZT_FIELD(clap_event_transport, tempo, 40),
        ZT_FIELD(clap_event_transport, tempo_inc, 48),
        ZT_FIELD(clap_event_transport, loop_start_beats, 56),
        ZT_FIELD(clap_event_transport, loop_end_beats, 64),
        ZT_FIELD(clap_event_transport, loop_start_seconds, 72),
        ZT_FIELD(clap_event_transport, loop_end_seconds, 80),
        ZT_FIELD(clap_event_transport, bar_start, 88),
        ZT_FIELD(clap_event_transport, bar_number, 96),
        ZT_FIELD(clap_event_transport, tsig_num, 100),
        ZT_FIELD(clap_event_transport, tsig_denom, 102),

        ZT_FIELD(clap_event_midi, header, 0),
        ZT_FIELD(clap_event_midi, port_index, 16),
        ZT_FIELD(clap_event_midi, data, 18),

        ZT_FIELD(clap_event_midi_sysex, header, 0),
        ZT_FIELD(clap_event_midi_sysex, port_index, 16),
        ZT_FIELD(clap_event_midi_sysex, buffer, 24),
        ZT_FIELD(clap_event_midi_sysex, size, 32),

        ZT_FIELD(clap_event_midi2, header, 0),
        ZT_FIELD(clap_event_midi2, port_index, 16),
        ZT_FIELD(clap_event_midi2, data, 20),

        ZT_FIELD(clap_input_events, ctx, 0),
        ZT_FIELD(clap_input_events, size, 8),
        ZT_FIELD(clap_input_events, get, 16),
        ZT_FIELD(clap_output_events, ctx, 0),
        ZT_FIELD(clap_output_events, try_push, 8),

        ZT_FIELD(clap_audio_buffer, data32, 0),
        ZT_FIELD(clap_audio_buffer, data64, 8),
        ZT_FIELD(clap_audio_buffer, channel_count, 16),
        ZT_FIELD(clap_audio_buffer, latency, 20),
        ZT_FIELD(clap_audio_buffer, constant_mask, 24),

        ZT_FIELD(clap_process, steady_time, 0),
        ZT_FIELD(clap_process, frames_count, 8),
        ZT_FIELD(clap_process, transport, 16),
        ZT_FIELD(clap_process, audio_inputs, 24),
        ZT_FIELD(clap_process, audio_outputs, 32),
        ZT_FIELD(clap_process, audio_inputs_count, 40),
        ZT_FIELD(clap_process, audio_outputs_count, 44),
        ZT_FIELD(clap_process, in_events, 48),
        ZT_FIELD(clap_process, out_events, 56),

        ZT_FIELD(clap_audio_port_info, id, 0),
        ZT_FIELD(clap_audio_port_info, name, 4),
        ZT_FIELD(clap_audio_port_info, flags, 260),
        ZT_FIELD(clap_audio_port_info, channel_count, 264),
        ZT_FIELD(clap_audio_port_info, port_type, 272),
        ZT_FIELD(clap_audio_port_info, in_place_pair, 280),
        ZT_FIELD(clap_plugin_audio_ports, count, 0),
        ZT_FIELD(clap_plugin_audio_ports, get, 8),
        ZT_FIELD(clap_host_audio_ports, is_rescan_flag_supported, 0),
        ZT_FIELD(clap_host_audio_ports, rescan, 8),

        ZT_FIELD(clap_audio_ports_config, id, 0),
        ZT_FIELD(clap_audio_ports_config, name, 4),
        ZT_FIELD(clap_audio_ports_config, input_port_count, 260),
        ZT_FIELD(clap_audio_ports_config, output_port_count, 264),
        ZT_FIELD(clap_audio_ports_config, has_main_input, 268),
        ZT_FIELD(clap_audio_ports_config, main_input_channel_count, 272),
        ZT_FIELD(clap_audio_ports_config, main_input_port_type, 280),
        ZT_FIELD(clap_audio_ports_config, has_main_output, 288),
        ZT_FIELD(clap_audio_ports_config, main_output_channel_count, 292),
        ZT_FIELD(clap_audio_ports_config, main_output_port_type, 296),
        ZT_FIELD(clap_plugin_audio_ports_config, count, 0),
        ZT_FIELD(clap_plugin_audio_ports_config, get, 8),
        ZT_FIELD(clap_plugin_audio_ports_config, select, 16),
        ZT_FIELD(clap_plugin_audio_ports_config_info, current_config, 0),
        ZT_FIELD(clap_plugin_audio_ports_config_info, get, 8),
        ZT_FIELD(clap_host_audio_ports_config, rescan, 0),

        ZT_FIELD(clap_note_port_info, id, 0),
        ZT_FIELD(clap_note_port_info, supported_dialects, 4),
        ZT_FIELD(clap_note_port_info, preferred_dialect, 8),
        ZT_FIELD(clap_note_port_info, name, 12),
        ZT_FIELD(clap_plugin_note_ports, count, 0),
        ZT_FIELD(clap_plugin_note_ports, get, 8),
        ZT_FIELD(clap_host_note_ports, supported_dialects, 0),
        ZT_FIELD(clap_host_note_ports, rescan, 8),

        ZT_FIELD(clap_param_info, id, 0),
        ZT_FIELD(clap_param_info, flags, 4),
        ZT_FIELD(clap_param_info, cookie, 8),
        ZT_FIELD(clap_param_info, name, 16),
        ZT_FIELD(clap_param_info, module, 272),
        ZT_FIELD(clap_param_info, min_value, 1296),
        ZT_FIELD(clap_param_info, max_value, 1304),
        ZT_FIELD(clap_param_info, default_value, 1312),
        ZT_FIELD(clap_plugin_params, count, 0),
        ZT_FIELD(clap_plugin_params, get_info, 8),
        ZT_FIELD(clap_plugin_params, get_value, 16),
        ZT_FIELD(clap_plugin_params, value_to_text, 24),
        ZT_FIELD(clap_plugin_params, text_to_value, 32),
        ZT_FIELD(clap_plugin_params, flush, 40),
        ZT_FIELD(clap_host_params, rescan, 0),
        ZT_FIELD(clap_host_params, clear, 8),
        ZT_FIELD(clap_host_params, request_flush, 16),

        ZT_FIELD(clap_plugin_state, save, 0),
        ZT_FIELD(clap_plugin_state, load, 8),
        ZT_FIELD(clap_host_state, mark_dirty, 0),
        ZT_FIELD(clap_plugin_latency, get, 0),
        ZT_FIELD(clap_host_latency, changed, 0),
        ZT_FIELD(clap_plugin_tail, get, 0),
        ZT_FIELD(clap_host_tail, changed, 0),
        ZT_FIELD(clap_plugin_render, has_hard_realtime_requirement, 0),
        ZT_FIELD(clap_plugin_render, set, 8),

        ZT_FIELD(clap_window, api, 0),
        ZT_FIELD(clap_window, cocoa, 8),
        ZT_FIELD(clap_window, x11, 8),
        ZT_FIELD(clap_window, win32, 8),
        ZT_FIELD(clap_window, ptr, 8),
        ZT_FIELD(clap_gui_resize_hints, can_resize_horizontally, 0),
        ZT_FIELD(clap_gui_resize_hints, can_resize_vertically, 1),
        ZT_FIELD(clap_gui_resize_hints, preserve_aspect_ratio, 2),
        ZT_FIELD(clap_gui_resize_hints, aspect_ratio_width, 4),
        ZT_FIELD(clap_gui_resize_hints, aspect_ratio_height, 8),
        ZT_FIELD(clap_plugin_gui, is_api_supported, 0),
        ZT_FIELD(clap_plugin_gui, get_preferred_api, 8),
        ZT_FIELD(clap_plugin_gui, create, 16),
        ZT_FIELD(clap_plugin_gui, destroy, 24),
        ZT_FIELD(clap_plugin_gui, set_scale, 32),
        ZT_FIELD(clap_plugin_gui, get_size, 40),
        ZT_FIELD(clap_plugin_gui, can_resize, 48),
        ZT_FIELD(clap_plugin_gui, get_resize_hints, 56),
        ZT_FIELD(clap_plugin_gui, adjust_size, 64),
        ZT_FIELD(clap_plugin_gui, set_size, 72),
        ZT_FIELD(clap_plugin_gui, set_parent, 80),
        ZT_FIELD(clap_plugin_gui, set_transient, 88),
        ZT_FIELD(clap_plugin_gui, suggest_title, 96),
        ZT_FIELD(clap_plugin_gui, show, 104),
        ZT_FIELD(clap_plugin_gui, hide, 112),
        ZT_FIELD(clap_host_gui, resize_hints_changed, 0),
        ZT_FIELD(clap_host_gui, request_resize, 8),
        ZT_FIELD(clap_host_gui, request_show, 16),
        ZT_FIELD(clap_host_gui, request_hide, 24),
        ZT_FIELD(clap_host_gui, closed, 32),

        ZT_FIELD(clap_plugin_timer_support, on_timer, 0),
        ZT_FIELD(clap_host_timer_support, register_timer, 0),
        ZT_FIELD(clap_host_timer_support, unregister_timer, 8),
        ZT_FIELD(clap_plugin_posix_fd_support, on_fd, 0),
        ZT_FIELD(clap_host_posix_fd_support, register_fd, 0),
        ZT_FIELD(clap_host_posix_fd_support, modify_fd, 8),
        ZT_FIELD(clap_host_posix_fd_support, unregister_fd, 16),
        ZT_FIELD(clap_host_thread_check, is_main_thread, 0),
        ZT_FIELD(clap_host_thread_check, is_audio_thread, 8),
        ZT_FIELD(clap_host_log, log, 0),

        ZT_FIELD(clap_remote_controls_page, section_name, 0),
        ZT_FIELD(clap_remote_controls_page, page_id, 256),
        ZT_FIELD(clap_remote_controls_page, page_name, 260),
        ZT_FIELD(clap_remote_controls_page, param_ids, 516),
        ZT_FIELD(clap_remote_controls_page, is_for_preset, 548),
        ZT_FIELD(clap_plugin_remote_controls, count, 0),
        ZT_FIELD(clap_plugin_remote_controls, get, 8),
        ZT_FIELD(clap_host_remote_controls, changed, 0),
        ZT_FIELD(clap_host_remote_controls, suggest_page, 8),
    };
    // The loop gives each failure the same source line, so the label streamed in is what
    // identifies the field. EXPECT lets the loop go on, and a run of failures in one struct points
    // at the first field that moved.
    for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

// Checks sizeof on the types themselves and on single members. That also covers types which appear
// only as a parameter or return value of a callback and so have no offset in the tables above.
TEST(ClapAbi, FieldTypesThatFixTheLayout) {
    // Widths the offsets alone would not catch (a field widened into its padding).
    EXPECT_EQ(sizeof(clap_id), 4u);
    // Song positions are 64-bit fixed-point integers. A double would have the same size, so this
    // pins the width only; the scale is pinned by BEATTIME_FACTOR in the Constants test.
    EXPECT_EQ(sizeof(clap_beattime), 8u);
    EXPECT_EQ(sizeof(clap_sectime), 8u);
    // This is what the process callback returns, so no struct field would reveal a change of its
    // width.
    EXPECT_EQ(sizeof(clap_process_status), 4u);
    // Narrowing is caught too: a two-byte expression id at 16 would still leave the four-byte note
    // id aligned at 20, and neither the offsets nor the size of the event would change.
    EXPECT_EQ(sizeof(clap_note_expression), 4u);
    EXPECT_EQ(sizeof(clap_log_severity), 4u);
    EXPECT_EQ(sizeof(clap_plugin_render_mode), 4u);
    // An X11 window id is an unsigned long, which has 8 bytes under LP64 but 4 on 64-bit Windows,
    // so this number holds for the platform under test.
    EXPECT_EQ(sizeof(clap_xwnd), 8u);
    // The language leaves the size of bool to the implementation. The flag offsets 0, 1 and 2 in
    // clap_gui_resize_hints rely on it being 1.
    EXPECT_EQ(sizeof(bool), 1u);
    // The key sits at 24 with 6 padding bytes behind it. Made four bytes wide, it would still end
    // before the velocity at 32, and the size would still be 40, so only this line would notice.
    EXPECT_EQ(sizeof(clap_event_note::key), 2u);
    // Three bytes from 18 end at 21 and the struct is padded to 24. An array of up to six bytes
    // would fit without changing any offset or the size.
    EXPECT_EQ(sizeof(clap_event_midi::data), 3u);
    EXPECT_EQ(sizeof(clap_event_midi2::data), 16u);
    // The name starts at 4 and the next field at 260, so this length leaves no room for padding
    // between them.
    EXPECT_EQ(sizeof(clap_audio_port_info::name), 256u);
    EXPECT_EQ(sizeof(clap_param_info::module), 1024u);
    // Eight ids of 4 bytes, which ties the array to REMOTE_CONTROLS_COUNT: 516 + 32 = 548, where
    // the bool follows.
    EXPECT_EQ(sizeof(clap_remote_controls_page::param_ids), 32u);
}

// Extensions and factories are looked up by string across the plug-in boundary, so a single wrong
// character compiles and links but makes the lookup fail at run time.
TEST(ClapAbi, ExtensionAndFactoryIds) {
    // Both members are string_view so that the comparison is by content. Two const char pointers
    // under EXPECT_EQ would be compared by address.
    struct Id {
        std::string_view ours, published;
    };
    // The compat ids are full strings of their own, not variants derived from the current ones, so
    // each has its own row. "stereo" is expected twice because a port type and a plug-in feature
    // use the same text.
    const std::array ids{
        Id{PLUGIN_FACTORY_ID, "clap.plugin-factory"},
        Id{ENTRY_SYMBOL, "clap_entry"},
        Id{EXT_AUDIO_PORTS, "clap.audio-ports"},
        Id{EXT_AUDIO_PORTS_CONFIG, "clap.audio-ports-config"},
        Id{EXT_AUDIO_PORTS_CONFIG_INFO, "clap.audio-ports-config-info/1"},
        Id{EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT, "clap.audio-ports-config-info/draft-0"},
        Id{EXT_NOTE_PORTS, "clap.note-ports"},
        Id{EXT_PARAMS, "clap.params"},
        Id{EXT_STATE, "clap.state"},
        Id{EXT_LATENCY, "clap.latency"},
        Id{EXT_TAIL, "clap.tail"},
        Id{EXT_RENDER, "clap.render"},
        Id{EXT_GUI, "clap.gui"},
        Id{EXT_TIMER_SUPPORT, "clap.timer-support"},
        Id{EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"},
        Id{EXT_THREAD_CHECK, "clap.thread-check"},
        Id{EXT_LOG, "clap.log"},
        Id{EXT_REMOTE_CONTROLS, "clap.remote-controls/2"},
        Id{EXT_REMOTE_CONTROLS_COMPAT, "clap.remote-controls.draft/2"},
        Id{PORT_MONO, "mono"},
        Id{PORT_STEREO, "stereo"},
        Id{WINDOW_API_X11, "x11"},
        Id{WINDOW_API_WAYLAND, "wayland"},
        Id{WINDOW_API_WIN32, "win32"},
        Id{WINDOW_API_COCOA, "cocoa"},
        Id{PLUGIN_FEATURE_AUDIO_EFFECT, "audio-effect"},
        Id{PLUGIN_FEATURE_DEESSER, "de-esser"},
        Id{PLUGIN_FEATURE_PITCH_CORRECTION, "pitch-correction"},
        Id{PLUGIN_FEATURE_STEREO, "stereo"},
    };
    // No label is needed, since a failed comparison prints both strings.
    for (const auto& id : ids) EXPECT_EQ(id.ours, id.published);
}

// Values are compared as numbers, whatever integer type or enum each constant is declared with.
// The literals are written out, so renumbering an enum in the header fails here.
TEST(ClapAbi, Constants) {
    struct Constant {
        std::string_view name;
        // Wide and signed, so that 32-bit unsigned values stay positive: INVALID_ID must arrive as
        // 4294967295, whereas a signed 32-bit declaration of it would widen to -1 and fail.
        long long ours, published;
    };
    // Braces forbid narrowing, so a constant that does not fit a long long is a compile error
    // instead of a wrapped value. The flag rows pin single bits, for instance 1 << 10 = 1024 for
    // PARAM_IS_MODULATABLE.
    const std::array constants{
        Constant{"VERSION_MAJOR", VERSION_MAJOR, 1},
        Constant{"VERSION_MINOR", VERSION_MINOR, 2},
        Constant{"VERSION_REVISION", VERSION_REVISION, 2},
        Constant{"NAME_SIZE", NAME_SIZE, 256},
        Constant{"PATH_SIZE", PATH_SIZE, 1024},
        Constant{"INVALID_ID", INVALID_ID, 0xFFFFFFFF},
        Constant{"BEATTIME_FACTOR", BEATTIME_FACTOR, 2147483648},
        Constant{"SECTIME_FACTOR", SECTIME_FACTOR, 2147483648},
        Constant{"CORE_EVENT_SPACE_ID", CORE_EVENT_SPACE_ID, 0},
        Constant{"EVENT_IS_LIVE", EVENT_IS_LIVE, 1},
        Constant{"EVENT_DONT_RECORD", EVENT_DONT_RECORD, 2},
        Constant{"EVENT_NOTE_ON", EVENT_NOTE_ON, 0},
        Constant{"EVENT_NOTE_OFF", EVENT_NOTE_OFF, 1},
        Constant{"EVENT_NOTE_CHOKE", EVENT_NOTE_CHOKE, 2},
        Constant{"EVENT_NOTE_END", EVENT_NOTE_END, 3},
        Constant{"EVENT_NOTE_EXPRESSION", EVENT_NOTE_EXPRESSION, 4},
        Constant{"EVENT_PARAM_VALUE", EVENT_PARAM_VALUE, 5},
        Constant{"EVENT_PARAM_MOD", EVENT_PARAM_MOD, 6},
        Constant{"EVENT_PARAM_GESTURE_BEGIN", EVENT_PARAM_GESTURE_BEGIN, 7},
        Constant{"EVENT_PARAM_GESTURE_END", EVENT_PARAM_GESTURE_END, 8},
        Constant{"EVENT_TRANSPORT", EVENT_TRANSPORT, 9},
        Constant{"EVENT_MIDI", EVENT_MIDI, 10},
        Constant{"EVENT_MIDI_SYSEX", EVENT_MIDI_SYSEX, 11},
        Constant{"EVENT_MIDI2", EVENT_MIDI2, 12},
        Constant{"NOTE_EXPRESSION_VOLUME", NOTE_EXPRESSION_VOLUME, 0},
        Constant{"NOTE_EXPRESSION_PRESSURE", NOTE_EXPRESSION_PRESSURE, 6},
        Constant{"TRANSPORT_HAS_TEMPO", TRANSPORT_HAS_TEMPO, 1},
        Constant{"TRANSPORT_HAS_BEATS_TIMELINE", TRANSPORT_HAS_BEATS_TIMELINE, 2},
        Constant{"TRANSPORT_HAS_SECONDS_TIMELINE", TRANSPORT_HAS_SECONDS_TIMELINE, 4},
        Constant{"TRANSPORT_HAS_TIME_SIGNATURE", TRANSPORT_HAS_TIME_SIGNATURE, 8},
        Constant{"TRANSPORT_IS_PLAYING", TRANSPORT_IS_PLAYING, 16},
        Constant{"TRANSPORT_IS_RECORDING", TRANSPORT_IS_RECORDING, 32},
        Constant{"TRANSPORT_IS_LOOP_ACTIVE", TRANSPORT_IS_LOOP_ACTIVE, 64},
        Constant{"TRANSPORT_IS_WITHIN_PRE_ROLL", TRANSPORT_IS_WITHIN_PRE_ROLL, 128},
        Constant{"PROCESS_ERROR", PROCESS_ERROR, 0},
        Constant{"PROCESS_CONTINUE", PROCESS_CONTINUE, 1},
        Constant{"PROCESS_CONTINUE_IF_NOT_QUIET", PROCESS_CONTINUE_IF_NOT_QUIET, 2},
        Constant{"PROCESS_TAIL", PROCESS_TAIL, 3},
        Constant{"PROCESS_SLEEP", PROCESS_SLEEP, 4},
        Constant{"AUDIO_PORT_IS_MAIN", AUDIO_PORT_IS_MAIN, 1},
        Constant{"AUDIO_PORT_SUPPORTS_64BITS", AUDIO_PORT_SUPPORTS_64BITS, 2},
        Constant{"AUDIO_PORT_PREFERS_64BITS", AUDIO_PORT_PREFERS_64BITS, 4},
        Constant{"AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE", AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, 8},
        Constant{"AUDIO_PORTS_RESCAN_NAMES", AUDIO_PORTS_RESCAN_NAMES, 1},
        Constant{"AUDIO_PORTS_RESCAN_LIST", AUDIO_PORTS_RESCAN_LIST, 32},
        Constant{"NOTE_DIALECT_CLAP", NOTE_DIALECT_CLAP, 1},
        Constant{"NOTE_DIALECT_MIDI", NOTE_DIALECT_MIDI, 2},
        Constant{"NOTE_DIALECT_MIDI_MPE", NOTE_DIALECT_MIDI_MPE, 4},
        Constant{"NOTE_DIALECT_MIDI2", NOTE_DIALECT_MIDI2, 8},
        Constant{"NOTE_PORTS_RESCAN_ALL", NOTE_PORTS_RESCAN_ALL, 1},
        Constant{"NOTE_PORTS_RESCAN_NAMES", NOTE_PORTS_RESCAN_NAMES, 2},
        Constant{"PARAM_IS_STEPPED", PARAM_IS_STEPPED, 1 << 0},
        Constant{"PARAM_IS_PERIODIC", PARAM_IS_PERIODIC, 1 << 1},
        Constant{"PARAM_IS_HIDDEN", PARAM_IS_HIDDEN, 1 << 2},
        Constant{"PARAM_IS_READONLY", PARAM_IS_READONLY, 1 << 3},
        Constant{"PARAM_IS_BYPASS", PARAM_IS_BYPASS, 1 << 4},
        Constant{"PARAM_IS_AUTOMATABLE", PARAM_IS_AUTOMATABLE, 1 << 5},
        Constant{"PARAM_IS_MODULATABLE", PARAM_IS_MODULATABLE, 1 << 10},
        Constant{"PARAM_IS_MODULATABLE_PER_PORT", PARAM_IS_MODULATABLE_PER_PORT, 1 << 14},
        Constant{"PARAM_REQUIRES_PROCESS", PARAM_REQUIRES_PROCESS, 1 << 15},
        Constant{"PARAM_IS_ENUM", PARAM_IS_ENUM, 1 << 16},
        Constant{"PARAM_RESCAN_VALUES", PARAM_RESCAN_VALUES, 1},
        Constant{"PARAM_RESCAN_TEXT", PARAM_RESCAN_TEXT, 2},
        Constant{"PARAM_RESCAN_INFO", PARAM_RESCAN_INFO, 4},
        Constant{"PARAM_RESCAN_ALL", PARAM_RESCAN_ALL, 8},
        Constant{"PARAM_CLEAR_ALL", PARAM_CLEAR_ALL, 1},
        Constant{"PARAM_CLEAR_AUTOMATIONS", PARAM_CLEAR_AUTOMATIONS, 2},
        Constant{"PARAM_CLEAR_MODULATIONS", PARAM_CLEAR_MODULATIONS, 4},
        Constant{"RENDER_REALTIME", RENDER_REALTIME, 0},
        Constant{"RENDER_OFFLINE", RENDER_OFFLINE, 1},
        Constant{"POSIX_FD_READ", POSIX_FD_READ, 1},
        Constant{"POSIX_FD_WRITE", POSIX_FD_WRITE, 2},
        Constant{"POSIX_FD_ERROR", POSIX_FD_ERROR, 4},
        Constant{"LOG_DEBUG", LOG_DEBUG, 0},
        Constant{"LOG_INFO", LOG_INFO, 1},
        Constant{"LOG_WARNING", LOG_WARNING, 2},
        Constant{"LOG_ERROR", LOG_ERROR, 3},
        Constant{"LOG_FATAL", LOG_FATAL, 4},
        Constant{"LOG_HOST_MISBEHAVING", LOG_HOST_MISBEHAVING, 5},
        Constant{"LOG_PLUGIN_MISBEHAVING", LOG_PLUGIN_MISBEHAVING, 6},
        Constant{"REMOTE_CONTROLS_COUNT", REMOTE_CONTROLS_COUNT, 8},
    };
    // Two bare integers say little in a failure message, so the constant's name is streamed in.
    for (const auto& c : constants) EXPECT_EQ(c.ours, c.published) << c.name;
}

}  // namespace
