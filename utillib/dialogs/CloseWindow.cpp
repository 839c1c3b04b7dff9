// The close request of libSidekit_dialogs.so: finds a top-level window of
// the X display by its title and asks it to close as a window manager
// would, over the host's own connection to the display (so that the host's
// own windows see the request in order with everything it drew before).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include "App.h"

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A reply, or null when the request failed: the error is dropped here (a
// window may end while it is looked at) rather than reach the host's events.
class Dropped {
public:
    ~Dropped() { std::free(error_); }
    operator xcb_generic_error_t**() { return &error_; }

private:
    xcb_generic_error_t* error_ = nullptr;
};

template <class T>
Reply<T> Own(T* reply) {
    return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto r =
        Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), Dropped()));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The atoms (or windows) of a 32-bit list property; empty when it has none.
std::vector<uint32_t> ListProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto r = Own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), Dropped()));
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

struct XDisplay {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netWmName = 0, utf8 = 0, protocols = 0, deleteWindow = 0, netSupported = 0, netClose = 0, netCheck = 0,
               netClientList = 0;
};

// The window's title: its EWMH name, else its ICCCM name (Latin-1).
std::string Title(const XDisplay& d, xcb_window_t w) {
    auto r = Own(xcb_get_property_reply(d.c, xcb_get_property(d.c, 0, w, d.netWmName, d.utf8, 0, 1024), Dropped()));
    if (r && r->format == 8 && xcb_get_property_value_length(r.get()) > 0)
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<size_t>(xcb_get_property_value_length(r.get())));
    r = Own(xcb_get_property_reply(
        d.c, xcb_get_property(d.c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), Dropped()));
    if (!r || r->format != 8) return {};
    const char* latin1 = static_cast<const char*>(xcb_get_property_value(r.get()));
    return QString::fromLatin1(latin1, xcb_get_property_value_length(r.get())).toStdString();
}

std::vector<xcb_window_t> Children(const XDisplay& d, xcb_window_t w) {
    auto r = Own(xcb_query_tree_reply(d.c, xcb_query_tree(d.c, w), Dropped()));
    if (!r) return {};
    const xcb_window_t* v = xcb_query_tree_children(r.get());
    return std::vector<xcb_window_t>(v, v + xcb_query_tree_children_length(r.get()));
}

bool Mapped(const XDisplay& d, xcb_window_t w) {
    auto r = Own(xcb_get_window_attributes_reply(d.c, xcb_get_window_attributes(d.c, w), Dropped()));
    return r && r->map_state != XCB_MAP_STATE_UNMAPPED;
}

// The first shown top-level window with the title: one of the window
// manager's clients when it lists them, else a child of the root or the
// client inside a frame (a child of such a child).
xcb_window_t Find(const XDisplay& d, const std::string& title) {
    const std::vector<uint32_t> clients = ListProperty(d.c, d.root, d.netClientList, XCB_ATOM_WINDOW);
    if (!clients.empty()) {
        for (xcb_window_t w : clients)
            if (Mapped(d, w) && Title(d, w) == title) return w;
        return 0;
    }
    for (xcb_window_t top : Children(d, d.root)) {
        if (!Mapped(d, top)) continue;
        if (Title(d, top) == title) return top;
        for (xcb_window_t client : Children(d, top))
            if (Mapped(d, client) && Title(d, client) == title) return client;
    }
    return 0;
}

void Send(const XDisplay& d, xcb_window_t to, xcb_window_t about, xcb_atom_t type, uint32_t a, uint32_t b,
          uint32_t mask) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = about;
    e.type = type;
    e.data.data32[0] = a;
    e.data.data32[1] = b;
    xcb_send_event(d.c, 0, to, mask, reinterpret_cast<const char*>(&e));
}

// The window manager's close request when one runs and takes it, else the
// delete request of the window's own protocols; a window that takes neither
// is not asked.
void AskToClose(const XDisplay& d, xcb_window_t w) {
    const std::vector<uint32_t> check = ListProperty(d.c, d.root, d.netCheck, XCB_ATOM_WINDOW);
    if (!check.empty()) {
        for (uint32_t a : ListProperty(d.c, d.root, d.netSupported, XCB_ATOM_ATOM)) {
            if (a != d.netClose) continue;
            // Source 2: a program acting for the user.
            Send(d, d.root, w, d.netClose, XCB_CURRENT_TIME, 2,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
            return;
        }
    }
    for (uint32_t a : ListProperty(d.c, w, d.protocols, XCB_ATOM_ATOM)) {
        if (a != d.deleteWindow) continue;
        Send(d, w, w, d.protocols, d.deleteWindow, XCB_CURRENT_TIME, XCB_EVENT_MASK_NO_EVENT);
        return;
    }
}

} // namespace

// 1 when no shown top-level window has the title after the request (or none
// had it), 0 when one is still there `graceMs` after it, -1 when the host's
// display is not an X display. The host's events run meanwhile.
extern "C" __attribute__((visibility("default"))) int sidekit_close_window(const char* title, int graceMs) {
    if (!sidekitui::EnsureApplication()) return -1;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return -1;
    XDisplay d;
    d.c = x11->connection();
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
    d.netWmName = Atom(d.c, "_NET_WM_NAME");
    d.utf8 = Atom(d.c, "UTF8_STRING");
    d.protocols = Atom(d.c, "WM_PROTOCOLS");
    d.deleteWindow = Atom(d.c, "WM_DELETE_WINDOW");
    d.netSupported = Atom(d.c, "_NET_SUPPORTED");
    d.netClose = Atom(d.c, "_NET_CLOSE_WINDOW");
    d.netCheck = Atom(d.c, "_NET_SUPPORTING_WM_CHECK");
    d.netClientList = Atom(d.c, "_NET_CLIENT_LIST");
    const std::string wanted = title;
    const xcb_window_t w = Find(d, wanted);
    if (!w) return 1;
    AskToClose(d, w);
    xcb_flush(d.c);

    // The request reaches even this host's own window through the display:
    // its events run until the title is gone or the grace time is over.
    QEventLoop wait;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    bool gone = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        gone = Find(d, wanted) == 0;
        if (gone || since.elapsed() >= graceMs) wait.quit();
    });
    poll.start(20);
    wait.exec();
    return gone ? 1 : 0;
}
