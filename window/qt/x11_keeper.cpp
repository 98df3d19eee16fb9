/*
 * Connects a placement::x11::Keeper to Qt. The keeper gets a clock, a visibility query and a way
 * to start timers. Each timer's timeout, the window's becoming visible and every xcb event seen by
 * the application's native event filter are passed into the keeper. Events the keeper says were
 * requests to the window manager are swallowed.
 */
#include "window/qt/x11_keeper.h"

#include "placement/x11/keeper.h"

#include <QCoreApplication>
#include <QWindow>

#include <xcb/xcb.h>

using placement::Milliseconds;
using placement::Timer;
using placement::TimerStart;

X11WindowKeeper::X11WindowKeeper(xcb_connection_t *connection, QWindow *window)
{
    // There is one QTimer per Timer value, so a Timer converts straight to an index and back.
    static_assert(std::tuple_size_v<decltype(timers)> == static_cast<std::size_t>(Timer::Count));
    for (std::size_t i = 0; i < timers.size(); ++i) {
        timers[i].setSingleShot(true);
        connect(&timers[i], &QTimer::timeout, this, [this, i] { keeper->onTimer(static_cast<Timer>(i)); });
    }
    placement::x11::Toolkit toolkit{
        [this] {
            // The keeper's clock counts from this object's construction, not from any epoch.
            return std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - started);
        },
        [window] { return window->isVisible(); },
        [this](TimerStart start) { timers[static_cast<std::size_t>(start.timer)].start(start.delay); }};
    keeper = std::make_unique<placement::x11::Keeper>(connection, static_cast<std::uint32_t>(window->winId()),
                                                      std::move(toolkit));
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            keeper->onShownByToolkit();
    });
    // The filter is installed last, so no server event reaches the keeper before it exists.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11WindowKeeper::~X11WindowKeeper()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    keeper->onServerEvent(event);
    return keeper->isRequestToTheWindowManager(event);
}
