#pragma once

#include <QObject>

#include <memory>
#include <mutex>

class QAccessibleEvent;
class QSpiAccessibleBridge;

// Qt's AT-SPI bridge asks the session bus for the accessibility bus on the main thread as soon
// as the first widget changes, and waits as long as the bus takes: a wedged session bus would
// keep the window from ever appearing. Here Qt's own bridge starts without any bus, the bus is
// looked up on another thread, and a bridge of our own joins it once it is found.
class LateAccessibility : public QObject {
public:
    // Before the application object: Qt's bridge, made with it, must not ask the session bus.
    static void keepQtOffTheSessionBus();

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
