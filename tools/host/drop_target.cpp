#include "host/drop_target.h"

#include "platform/x11_client_message.h"

#include <X11/Xatom.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace testhost {
namespace {

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

}  // namespace

std::unique_ptr<DropTarget> DropTarget::open(Display* d, int x, int y, unsigned w, unsigned h) {
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, w, h, 0, 0, 0x303030);
    XStoreName(d, window, "zt-host drop target");
    const Atom version = 5;
    XChangeProperty(d, window, atom(d, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapWindow(d, window);
    XSync(d, False);
    return std::unique_ptr<DropTarget>(new DropTarget(d, window));
}

DropTarget::~DropTarget() {
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void DropTarget::pump() {
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.xany.window == window_) handle(e);
    }
}

void DropTarget::handle(const XEvent& e) {
    Display* d = display_;
    if (e.type == ClientMessage) {
        const Atom type = e.xclient.message_type;
        if (type == atom(d, "XdndEnter")) {
            source_ = static_cast<Window>(e.xclient.data.l[0]);
        } else if (type == atom(d, "XdndPosition")) {
            platform::send_client_message(d, static_cast<Window>(e.xclient.data.l[0]), atom(d, "XdndStatus"),
                                          static_cast<long>(window_), 1, 0, 0,
                                          static_cast<long>(atom(d, "XdndActionCopy")));
        } else if (type == atom(d, "XdndLeave")) {
            source_ = None;
        } else if (type == atom(d, "XdndDrop")) {
            source_ = static_cast<Window>(e.xclient.data.l[0]);
            XConvertSelection(d, atom(d, "XdndSelection"), atom(d, "text/uri-list"), atom(d, "ZT_DROPPED"),
                              window_, static_cast<Time>(e.xclient.data.l[2]));
        }
        XFlush(d);
        return;
    }
    if (e.type != SelectionNotify || e.xselection.property == None) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window_, e.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        std::string_view list(reinterpret_cast<const char*>(data), count);
        while (!list.empty()) {
            const std::size_t end = list.find("\r\n");
            const std::string_view uri = list.substr(0, end);
            if (!uri.empty()) std::printf("dropped: %.*s\n", static_cast<int>(uri.size()), uri.data());
            if (end == std::string_view::npos) break;
            list.remove_prefix(end + 2);
        }
        std::fflush(stdout);
    }
    if (data != nullptr) XFree(data);
    if (source_ != None)
        platform::send_client_message(d, source_, atom(d, "XdndFinished"), static_cast<long>(window_), 1,
                                      static_cast<long>(atom(d, "XdndActionCopy")), 0, 0);
    XFlush(d);
}

}  // namespace testhost
