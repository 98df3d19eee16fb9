#include "window/qt/display_check.h"

#include <QtGlobal>

#include <xcb/xcb.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

enum class Reach { Connected, Refused, Silent };

// An X server that accepts the connection and never sends its setup would hold xcb_connect()
// for ever; the attempt runs beside the program, which gives up after a while. A thread that is
// still waiting then ends with the process.
Reach reach(const QByteArray &display)
{
    using namespace std::chrono_literals;
    constexpr auto patience = 5s;
    std::packaged_task<bool()> attempt([display] {
        xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
        const bool connected = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return connected;
    });
    std::future<bool> connected = attempt.get_future();
    std::thread(std::move(attempt)).detach();
    if (connected.wait_for(patience) != std::future_status::ready)
        return Reach::Silent;
    return connected.get() ? Reach::Connected : Reach::Refused;
}

} // namespace

QString displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {}; // the user chose another platform; Qt reports its own troubles there
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return {};
        return QStringLiteral("no display to open the window on: DISPLAY is not set");
    }
    const QString name = QString::fromLocal8Bit(display);
    switch (reach(display)) {
    case Reach::Connected: return {};
    case Reach::Refused: return QStringLiteral("cannot connect to the X display \"%1\"").arg(name);
    case Reach::Silent:
        return QStringLiteral("cannot connect to the X display \"%1\": it does not answer").arg(name);
    }
    return {};
}
