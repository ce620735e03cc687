#include "platform/xdnd_source.h"

#include "platform/x11_client_message.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr long XDND_VERSION = 5;

thread_local std::vector<unsigned long> g_revoked;

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// The XDND version `w` announces, or 0 when it takes no drops.
long aware_version(Display* d, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(d, w, atom(d, "XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && count == 1 && data != nullptr)
        version = static_cast<long>(*reinterpret_cast<Atom*>(data));
    if (data != nullptr) XFree(data);
    return version;
}

// The XdndAware window at root position (x, y): from the top-level window there down through its
// children, the first that announces XDND. `skip` (the source) never counts.
Window target_at(Display* d, int x, int y, Window skip) {
    const Window root = DefaultRootWindow(d);
    Window parent = root;
    for (int depth = 0; depth < 16; ++depth) {
        int wx = 0, wy = 0;
        Window child = None;
        if (!XTranslateCoordinates(d, root, parent, x, y, &wx, &wy, &child) || child == None) return None;
        if (child != skip && aware_version(d, child) > 0) return child;
        parent = child;
    }
    return None;
}

}  // namespace

void XdndSource::start(std::string uri_list) {
    auto* d = static_cast<Display*>(display_);
    uri_list_ = std::move(uri_list);
    target_ = 0;
    accepted_ = false;
    release_.reset();
    XGrabPointer(d, source_, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
    XSetSelectionOwner(d, atom(d, "XdndSelection"), source_, CurrentTime);
    XFlush(d);
    state_ = State::Dragging;
}

void XdndSource::move_to(int root_x, int root_y, unsigned long time) {
    auto* d = static_cast<Display*>(display_);
    const Window target = target_at(d, root_x, root_y, source_);
    const auto src = static_cast<long>(source_);
    if (target != target_) {
        if (target_ != 0) send_client_message(d, target_, atom(d, "XdndLeave"), src, 0, 0, 0, 0);
        target_ = target;
        accepted_ = false;
        if (target_ != 0) {
            const long version = std::min(XDND_VERSION, aware_version(d, target_));
            send_client_message(d, target_, atom(d, "XdndEnter"), src, version << 24,
                                static_cast<long>(atom(d, "text/uri-list")), 0, 0);
        }
    }
    if (target_ != 0)
        send_client_message(d, target_, atom(d, "XdndPosition"), src, 0,
                            (static_cast<long>(root_x) << 16) | (root_y & 0xffff), static_cast<long>(time),
                            static_cast<long>(atom(d, "XdndActionCopy")));
    XFlush(d);
}

void XdndSource::finish() {
    auto* d = static_cast<Display*>(display_);
    state_ = State::Idle;
    target_ = 0;
    XFlush(d);
}

bool XdndSource::handle(const void* xevent) {
    if (state_ == State::Idle) return false;
    auto* d = static_cast<Display*>(display_);
    const XEvent& e = *static_cast<const XEvent*>(xevent);
    switch (e.type) {
        case MotionNotify: {
            if (state_ != State::Dragging || e.xmotion.window != source_) return false;
            // Synthetic events may carry no root position: take it from the window's own.
            int rx = 0, ry = 0;
            Window child = None;
            XTranslateCoordinates(d, source_, DefaultRootWindow(d), e.xmotion.x, e.xmotion.y, &rx, &ry,
                                  &child);
            move_to(rx, ry, e.xmotion.time);
            return true;
        }
        case ButtonRelease: {
            if (state_ != State::Dragging || e.xbutton.window != source_) return false;
            XUngrabPointer(d, CurrentTime);
            release_ = std::pair{e.xbutton.x, e.xbutton.y};
            const auto src = static_cast<long>(source_);
            if (target_ != 0 && accepted_) {
                dropped_at_ = e.xbutton.time;
                send_client_message(d, target_, atom(d, "XdndDrop"), src, 0, static_cast<long>(dropped_at_),
                                    0, 0);
                state_ = State::Dropped;
                XFlush(d);
            } else {
                if (target_ != 0) send_client_message(d, target_, atom(d, "XdndLeave"), src, 0, 0, 0, 0);
                finish();
            }
            return true;
        }
        case ClientMessage: {
            if (e.xclient.window != source_) return false;
            if (e.xclient.message_type == atom(d, "XdndStatus")) {
                if (static_cast<unsigned long>(e.xclient.data.l[0]) == target_)
                    accepted_ = (e.xclient.data.l[1] & 1) != 0;
                return true;
            }
            if (e.xclient.message_type == atom(d, "XdndFinished")) {
                if (state_ == State::Dropped) finish();
                return true;
            }
            return false;
        }
        case SelectionRequest: {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            if (r.owner != source_ || r.selection != atom(d, "XdndSelection")) return false;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            const Atom property = r.property != None ? r.property : r.target;
            if (r.target == atom(d, "text/uri-list")) {
                XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri_list_.data()),
                                static_cast<int>(uri_list_.size()));
                reply.xselection.property = property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
            return true;
        }
        default:
            return false;
    }
}

void revoke_own_drop_target(void* display, unsigned long own) {
    auto* d = static_cast<Display*>(display);
    const Window root = DefaultRootWindow(d);
    Window under = None;
    for (Window parent = root;;) {
        Window r = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(d, parent, &r, &child, &rx, &ry, &wx, &wy, &mask)) return;
        if (child == None) break;
        under = parent = child;
    }
    if (under == None || is_revoked_window(under)) return;
    // Only this shell's windows: `own` or a window inside it.
    bool inside = false;
    for (Window w = under; w != None && w != root && !inside;) {
        inside = w == own;
        Window r = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &r, &parent, &children, &count)) break;
        if (children != nullptr) XFree(children);
        w = parent;
    }
    if (!inside) return;
    XClassHint hint{};
    if (!XGetClassHint(d, under, &hint)) return;
    const bool shell_class =
        hint.res_class != nullptr && std::strlen(hint.res_class) > 7 &&
        std::strncmp(hint.res_class, SHELL_CLASS_PREFIX, std::strlen(SHELL_CLASS_PREFIX)) == 0;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (!shell_class) return;
    XDeleteProperty(d, under, atom(d, "XdndAware"));
    g_revoked.push_back(under);
}

bool is_revoked_window(unsigned long window) {
    return std::ranges::find(g_revoked, window) != g_revoked.end();
}

}  // namespace platform
