/*
 * Decides, before the application object exists, whether Qt's xcb platform could open a window. It
 * returns an empty string when it can or when the check does not apply, and a message otherwise.
 */
#include "window/qt_display_check.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace {

bool reachable(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect returns a connection object even on failure, so the error is read from that
    // object and it is disconnected either way.
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

} // namespace

QString displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {}; // the user chose another platform; Qt reports its own troubles there
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        // With neither DISPLAY nor a chosen platform, a set WAYLAND_DISPLAY leaves the choice of
        // platform to Qt.
        if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return {};
        return QStringLiteral("no display to open the window on: DISPLAY is not set");
    }
    if (!reachable(display))
        return QStringLiteral("cannot connect to the X display \"%1\"")
            .arg(QString::fromLocal8Bit(display));
    return {};
}
