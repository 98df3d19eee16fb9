#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>

struct xcb_connection_t;
class QWindow;

namespace placement::x11 {
class Keeper;
}

// Keeps the X11 window's promise whatever window manager runs, arrives or leaves: shown, at its
// own size, never minimized, maximized, filled to the screen or rolled up, and, once the
// always-on-top switch has put it there, above the ordinary windows. It never moves the window
// and never activates it. This is the toolkit's side: the server's events, the timers and the
// clock; placement::x11::Keeper does the rest.
class X11WindowKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    X11WindowKeeper(xcb_connection_t *connection, QWindow *window);
    ~X11WindowKeeper() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::array<QTimer, 3> timers;
    std::unique_ptr<placement::x11::Keeper> keeper;
};
