#pragma once

#include <QObject>

#include <memory>
#include <mutex>

class QAccessibleEvent;
class QSpiAccessibleBridge;

// Qt asks the session bus on the main thread and waits as long as the bus takes: its AT-SPI
// bridge for the accessibility bus as soon as the first widget changes, its platform services
// and desktop themes while the application object is made. A wedged session bus would keep the
// window from ever appearing. Here Qt's own bridge starts without any bus, the accessibility bus
// is looked up on another thread, and a bridge of our own joins it once it is found; the rest
// of Qt meets the session bus only if it answered the program at once.
class LateAccessibility : public QObject {
public:
    // Before the look-up starts: Qt's bridge, made with the application object, must not ask
    // the session bus, nor must the portal probe of Qt's platform services, which serves only
    // a colour dialog's screen picker the program has none of.
    static void keepQtOffTheSessionBus();

    // After the look-up started, before the application object: a session bus that has not
    // answered by then is hidden from Qt for the program's life.
    static void hideASilentSessionBus();

    // After the application object, before any widget.
    LateAccessibility();
    ~LateAccessibility() override;

private:
    struct Reachable {
        std::mutex mutex;
        LateAccessibility *self = nullptr;
    };

    void join(const QString &address);
    void announceActiveWindow();
    static void forward(QAccessibleEvent *event);

    std::shared_ptr<Reachable> reachable = std::make_shared<Reachable>();
    std::unique_ptr<QSpiAccessibleBridge> bridge;
};
