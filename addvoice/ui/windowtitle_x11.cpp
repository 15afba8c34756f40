// The one place that talks to the X server: reads the title of the window
// under the pointer through Qt's own connection.
#include "addvoice/ui/windowtitle.h"

#include "addvoice/ui/compoundtext.h"

#include <QGuiApplication>
#include <QList>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace addvoice {

namespace {

template <class T> struct Freed {
    T* reply;
    ~Freed() { std::free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_connection_t* connection() {
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        return x11->connection();
    }
    return nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool hasProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr)};
    return reply && reply->type != XCB_ATOM_NONE;
}

// The text of a property, cut as the grabber hands it over.
std::optional<QString> textProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                    xcb_atom_t compoundText) {
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 2048), nullptr)};
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.reply));
    const int length = xcb_get_property_value_length(reply.reply);
    // WM_NAME may be Latin-1 (STRING) or ISO 2022 (COMPOUND_TEXT, what Xt
    // programs write); _NET_WM_NAME and the rest are UTF-8.
    QString text;
    if (reply->type == XCB_ATOM_STRING) {
        text = QString::fromLatin1(bytes, length);
    } else if (reply->type == compoundText) {
        text = decodeCompoundText(QByteArrayView(bytes, length));
    } else {
        text = QString::fromUtf8(bytes, length);
    }
    return grabbedText(text);
}

// The window itself when it has WM_STATE, else the first such window below
// it, breadth first; the window itself when none has (no window manager).
xcb_window_t clientOf(xcb_connection_t* c, xcb_window_t top, xcb_atom_t wmState) {
    QList<xcb_window_t> queue{top};
    for (qsizetype i = 0; i < queue.size() && i < 256; ++i) {
        if (hasProperty(c, queue[i], wmState)) {
            return queue[i];
        }
        const Freed<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(c, xcb_query_tree(c, queue[i]), nullptr)};
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.reply);
            queue.append(QList<xcb_window_t>(
                children, children + xcb_query_tree_children_length(tree.reply)));
        }
    }
    return top;
}

} // namespace

bool canReadWindowTitles() {
    return connection() != nullptr;
}

std::optional<QString> windowTitleUnderPointer() {
    xcb_connection_t* c = connection();
    if (!c) {
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) {
        return std::nullopt;
    }
    const Freed<xcb_query_pointer_reply_t> pointer{
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr)};
    if (!pointer || pointer->child == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const xcb_window_t client = clientOf(c, pointer->child, atom(c, "WM_STATE"));
    const xcb_atom_t compoundText = atom(c, "COMPOUND_TEXT");
    if (auto title = textProperty(c, client, atom(c, "_NET_WM_NAME"), compoundText)) {
        return title;
    }
    return textProperty(c, client, XCB_ATOM_WM_NAME, compoundText);
}

} // namespace addvoice
