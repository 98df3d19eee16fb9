#include "window/qt/late_accessibility.h"

#include "window/qt/accessibility_bus_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QWidget>
#include <QtGui/private/qspiaccessiblebridge_p.h>

namespace {

constexpr char addressVariable[] = "AT_SPI_BUS_ADDRESS";
// Qt's bridge takes the accessibility bus from this variable, when it is set, instead of asking
// the session bus; an address of no known transport fails at once, without any system call.
constexpr char nowhere[] = "nowhere:";
// The name under which Qt's bridge keeps its connection to the accessibility bus.
const QString connectionName = QStringLiteral("a11y");

QSpiAccessibleBridge *joined = nullptr;

} // namespace

void LateAccessibility::keepQtOffTheSessionBus()
{
    if (qEnvironmentVariableIsEmpty(addressVariable))
        qputenv(addressVariable, nowhere);
    if (!qEnvironmentVariableIsSet("QT_NO_XDG_DESKTOP_PORTAL"))
        qputenv("QT_NO_XDG_DESKTOP_PORTAL", "1");
}

void LateAccessibility::hideASilentSessionBus()
{
    // A session bus answers its Hello within milliseconds; this only bounds the wait.
    constexpr std::chrono::milliseconds patience(200);
    if (!AccessibilityBusLookup::sessionBusAnswered(patience))
        qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
}

LateAccessibility::LateAccessibility()
{
    QAccessible::isActive(); // makes Qt's bridge, while the variable holds
    if (qgetenv(addressVariable) != nowhere) {
        // The user named the accessibility bus. Qt 6.4's bridge connects to it and misses its
        // own signal that switches it on.
        if (QSpiAccessibleBridge *qtBridge = QSpiAccessibleBridge::instance();
            qtBridge && qtBridge->dBusConnection().isConnected())
            qtBridge->enabledChanged(true);
        return;
    }
    qunsetenv(addressVariable);
    if (!QSpiAccessibleBridge::instance())
        return; // a platform that does not speak AT-SPI
    QDBusConnection::disconnectFromBus(connectionName); // the failed one, so that a real one may take the name
    reachable->self = this;
    AccessibilityBusLookup::whenFound([reachable = reachable](const std::string &found) {
        const QString address = QString::fromStdString(found);
        // The connection is made here, on the look-up's thread; the bridge finds it by name.
        if (!QDBusConnection::connectToBus(address, connectionName).isConnected())
            return;
        std::lock_guard lock(reachable->mutex);
        if (LateAccessibility *self = reachable->self)
            QMetaObject::invokeMethod(self, [self, address] { self->join(address); },
                                      Qt::QueuedConnection);
    });
}

LateAccessibility::~LateAccessibility()
{
    {
        std::lock_guard lock(reachable->mutex);
        reachable->self = nullptr;
    }
    if (bridge) {
        QAccessible::installUpdateHandler(nullptr);
        joined = nullptr;
    }
}

void LateAccessibility::join(const QString &address)
{
    qputenv(addressVariable, address.toLocal8Bit());
    bridge = std::make_unique<QSpiAccessibleBridge>();
    qunsetenv(addressVariable);
    // Qt's own bridge stays without a bus, but it holds the role names every bridge uses, and
    // whether it is on tells the widgets whether to report their changes at all.
    if (QSpiAccessibleBridge *qtBridge = QSpiAccessibleBridge::instance())
        qtBridge->enabledChanged(true);
    bridge->enabledChanged(true);
    joined = bridge.get();
    QAccessible::installUpdateHandler(&LateAccessibility::forward);
    announceActiveWindow();
}

// The window may have become active and given the focus to its first button before the bridge
// joined; assistive technologies hear of both now, as they would have then. Qt's AT-SPI adaptor
// reports only activations that come from the window system, so it is told directly.
void LateAccessibility::announceActiveWindow()
{
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return;
    for (QObject *part : bridge->children())
        if (part->inherits("AtSpiAdaptor"))
            QMetaObject::invokeMethod(part, "windowActivated", Q_ARG(QObject *, window),
                                      Q_ARG(bool, true));
    if (QWidget *focus = QApplication::focusWidget()) {
        QAccessibleEvent focused(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void LateAccessibility::forward(QAccessibleEvent *event)
{
    if (joined)
        joined->notifyAccessibilityUpdate(event);
}
