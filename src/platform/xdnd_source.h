#pragma once
// The X11 side of dragging a file out of the editor: an XDND source (version 5) that offers one
// "text/uri-list", run step by step from the window shell's event loop so the host's own loop
// keeps turning; and the per-frame removal of XdndAware from the editor's own windows, so a file
// dragged over the editor is offered to the host's window behind it.
// [the editor window's thread]

#include <optional>
#include <string>
#include <utility>

namespace platform {

// The window shell names its windows' class "ZTShell_Editor": this prefix and longer than 7.
inline constexpr const char* SHELL_CLASS_PREFIX = "ZTShell_";

class XdndSource {
  public:
    // `display` is the Xlib Display of `source`, the window the drag starts from.
    XdndSource(void* display, unsigned long source) : display_(display), source_(source) {}

    // Starts offering `uri_list` (CRLF-terminated URIs): the pointer is grabbed and the XDND
    // selection owned. The button that started the drag is still down.
    void start(std::string uri_list);
    [[nodiscard]] bool active() const noexcept { return state_ != State::Idle; }

    // The drag's share of one X event (an XEvent): pointer motion and the button release of the
    // drag, the target's XdndStatus and XdndFinished, the selection request. True when consumed.
    bool handle(const void* xevent);

    // Where the button went up (source window pixels), once after the release.
    [[nodiscard]] std::optional<std::pair<int, int>> take_release() { return std::exchange(release_, {}); }

  private:
    enum class State { Idle, Dragging, Dropped };
    void move_to(int root_x, int root_y, unsigned long time);
    void finish();

    void* display_;
    unsigned long source_;
    State state_ = State::Idle;
    std::string uri_list_;
    unsigned long target_ = 0;
    bool accepted_ = false;
    unsigned long dropped_at_ = 0;  // server time of the drop
    std::optional<std::pair<int, int>> release_;
};

// Removes XdndAware from the window under the pointer when it is the shell's window `own` (or
// inside it) and its class begins with SHELL_CLASS_PREFIX and is longer than 7 characters; each
// such window once, then remembered (is_revoked_window). Others are looked at again later.
void revoke_own_drop_target(void* display, unsigned long own);

// Whether revoke_own_drop_target already handled `window` on this thread.
[[nodiscard]] bool is_revoked_window(unsigned long window);

}  // namespace platform
