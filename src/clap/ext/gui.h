// Extension "clap.gui": the plug-in's editor, embedded in a host window or floating.
#pragma once

#include <cstdint>

#include "clap/host.h"
#include "clap/plugin.h"

namespace clap {

inline constexpr char EXT_GUI[] = "clap.gui";

// Window APIs.
inline constexpr char WINDOW_API_WIN32[] = "win32";
inline constexpr char WINDOW_API_COCOA[] = "cocoa";
inline constexpr char WINDOW_API_X11[] = "x11";
inline constexpr char WINDOW_API_WAYLAND[] = "wayland";

using clap_hwnd = void*;
using clap_nsview = void*;
using clap_xwnd = unsigned long;

struct clap_window {
    const char* api;  // one of the WINDOW_API_* strings
    union {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;  // other APIs
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;  // only if both directions resize
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// Sizes are in pixels of the window API (physical pixels on X11).
struct clap_plugin_gui {
    // [main-thread]
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    // api points at a string owned by the plug-in. [main-thread]
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    // [main-thread]
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    // [main-thread]
    void (*destroy)(const clap_plugin* plugin);
    // False if the plug-in takes its scale from the system instead. [main-thread]
    bool (*set_scale)(const clap_plugin* plugin, double scale);
    // [main-thread]
    bool (*get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    // [main-thread & !floating]
    bool (*can_resize)(const clap_plugin* plugin);
    // [main-thread & !floating]
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // Round a proposed size to the nearest one the editor accepts. [main-thread & !floating]
    bool (*adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    // [main-thread & !floating]
    bool (*set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    // Embed in the host's window. [main-thread & !floating]
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    // Keep a floating window above this one. [main-thread & floating]
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    // [main-thread & floating]
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    // [main-thread]
    bool (*show)(const clap_plugin* plugin);
    // [main-thread]
    bool (*hide)(const clap_plugin* plugin);
};

struct clap_host_gui {
    // [thread-safe & !floating]
    void (*resize_hints_changed)(const clap_host* host);
    // True if the host will resize (it then calls set_size). [thread-safe & !floating]
    bool (*request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
    // [thread-safe]
    bool (*request_show)(const clap_host* host);
    // [thread-safe]
    bool (*request_hide)(const clap_host* host);
    // The floating window was closed, or the connection to the gui was lost. [thread-safe]
    void (*closed)(const clap_host* host, bool was_destroyed);
};

}  // namespace clap
