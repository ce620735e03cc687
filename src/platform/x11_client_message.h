#pragma once
// One 32-bit ClientMessage to a window: every XDND message between a drag source and a drop
// target has this form. [the thread that uses `d`]

#include <X11/Xlib.h>

namespace platform {

inline void send_client_message(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3,
                                long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
}

}  // namespace platform
