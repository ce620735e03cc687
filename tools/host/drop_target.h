#pragma once
// `gui --drop-target`: an XDND (version 5) drop target window beside the editor that takes a
// "text/uri-list" drop and prints "dropped: <uri>" for each URI, as a host's arrangement would take
// a dragged WAV.

#include <X11/Xlib.h>

#include <memory>

namespace testhost {

class DropTarget {
  public:
    // A w x h window at root position (x, y), mapped and announcing XDND.
    static std::unique_ptr<DropTarget> open(Display* display, int x, int y, unsigned w, unsigned h);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Handles every waiting event of the display: the XDND messages and the selection's answer.
    void pump();

  private:
    DropTarget(Display* display, Window window) : display_(display), window_(window) {}
    void handle(const XEvent& e);
    Display* display_;
    Window window_;
    Window source_ = None;
};

}  // namespace testhost
