/*
 * Asks the X11 window manager, over a short-lived connection, how wide a frame it would put around
 * a window, and returns the answer as margins. WindowFrame finds the root window and lets
 * ManagerTellsFrames check that the request is supported. It then selects property events on the
 * window, sends the request to the root and reads the answer from a property of the window,
 * waiting in FrameSet if it is not there yet. A failure on the way gives null margins.
 */
#include "WindowFrame.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb allocates replies with malloc, so they are released with free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create a name it lacks, so XCB_ATOM_NONE means a failed request, not
    // an unsupported hint.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t *connection, xcb_window_t window,
    xcb_atom_t property, xcb_atom_t type, std::uint32_t longs)
{
    return {xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, property, type, 0, longs), nullptr),
        &std::free};
}

// The 32-bit values of a property of that type, or none.
const std::uint32_t *Values(const xcb_get_property_reply_t *reply, xcb_atom_t type, int &count)
{
    count = 0;
    // A property that is not set still gets a reply, with type None and format 0, and is refused
    // here.
    if (!reply || reply->type != type || reply->format != 32)
        return nullptr;
    // The length is in bytes: 16 bytes make 4 values. The returned pointer lies inside the reply
    // and is valid only as long as it.
    count = xcb_get_property_value_length(reply) / 4;
    return static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
}

// Whether a window manager that keeps to the extended hints runs and can tell a frame before mapping.
bool ManagerTellsFrames(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t request)
{
    int count = 0;
    const auto check
        = Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (!Values(check.get(), XCB_ATOM_WINDOW, count) || count < 1)
        return false;
    const auto supported
        = Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    // On a refused reply the count is 0, so the loop never touches the null pointer.
    const std::uint32_t *atoms = Values(supported.get(), XCB_ATOM_ATOM, count);
    for (int i = 0; i < count; ++i)
        if (atoms[i] == request)
            return true;
    return false;
}

// Waits a little for the manager to set the window's frame; a manager that says it can answers at once.
bool FrameSet(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t extents)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
        // The queue is emptied before poll, since xcb may already have read events off the socket
        // while waiting for a reply, and poll would not report those.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool set = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t *>(event)->window == window
                && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == extents;
            std::free(event);
            if (set)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        pollfd descriptor {xcb_get_file_descriptor(connection), POLLIN, 0};
        // The deadline may have passed since the loop's test; a negative timeout would make poll
        // wait forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        ::poll(&descriptor, 1, static_cast<int>(std::max<long long>(0, left)));
    }
    return false;
}

} // namespace

QMargins WindowFrame(std::uintptr_t window)
{
    if (!window)
        return {};
    // A connection of our own: the program's is read by the toolkit, and the events waited for here are ours.
    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber));
    // xcb_connect reports failure in the connection's state, never by a null pointer.
    if (xcb_connection_has_error(connection.get()))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    const xcb_window_t root = screens.data->root;
    const auto client = static_cast<xcb_window_t>(window);

    const xcb_atom_t request = Atom(connection.get(), "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection.get(), "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE
        || !ManagerTellsFrames(connection.get(), root, request))
        return {};

    // Asked before the window is mapped, so that it appears at its place and size at once.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the request is sent, so that an answer arriving between the first read and
    // the wait is still queued as an event.
    if (xcb_request_check(connection.get(),
            xcb_change_window_attributes_checked(connection.get(), client, XCB_CW_EVENT_MASK, &mask)))
        return {}; // not (yet) a window the server knows
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client;
    message.type = request;
    xcb_send_event(connection.get(), 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    xcb_flush(connection.get());

    int count = 0;
    auto reply = Property(connection.get(), client, extents, XCB_ATOM_CARDINAL, 4);
    if (!Values(reply.get(), XCB_ATOM_CARDINAL, count) || count < 4) {
        if (!FrameSet(connection.get(), client, extents))
            return {};
        reply = Property(connection.get(), client, extents, XCB_ATOM_CARDINAL, 4);
    }
    // Read anew and checked again, because deleting the property raises the same event. Values 5,
    // 6, 30, 7 become left 5, top 30, right 6, bottom 7.
    const std::uint32_t *frame = Values(reply.get(), XCB_ATOM_CARDINAL, count);
    if (!frame || count < 4)
        return {};
    // Left, right, top, bottom.
    return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]), static_cast<int>(frame[1]),
        static_cast<int>(frame[3]));
}
