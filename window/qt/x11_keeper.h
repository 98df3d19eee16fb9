#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <vector>

struct xcb_connection_t;
class QWindow;

// Keeps the X11 window's promise whatever window manager runs, arrives or leaves: shown, at its
// own size, never minimized, maximized, filled to the screen or rolled up, and, once the
// always-on-top switch has put it there, above the ordinary windows. It never moves the window
// and never activates it.
class X11WindowKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    X11WindowKeeper(xcb_connection_t *connection, QWindow *window);
    ~X11WindowKeeper() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Atoms;

    void onEvent(const void *message);
    bool isRequestToTheWindowManager(const void *message) const;
    void onWindowManagerChange();
    void onReparented();
    void onStateChange();
    void onAboveLostSettled();
    void onWmStateChange();
    void onActiveWindowChange();
    void onSize(int width, int height);
    void onMapped();
    void onUnmapped();
    void onSiblingRestacked(std::uint32_t sibling);
    void onOwnFrameRestacked(int x, int y, int width, int height);
    void onShownByToolkit();
    void retryMapping();

    void ensureAbove();
    bool undoStates(const std::vector<std::uint32_t> &state);
    void assertAbove();
    void restoreWithoutFocus();
    void restoreByMapping();
    void sendState(std::uint32_t action, std::uint32_t first, std::uint32_t second);
    void raiseWhereCovered();
    std::uint32_t coveringSibling();
    bool keepsItselfAbove(std::uint32_t topLevel);
    bool windowManagerHonoursAbove();
    std::uint32_t findTopLevel();
    std::vector<std::uint32_t> state();
    bool viewable();
    bool managed();
    bool iconic();

    xcb_connection_t *connection;
    QWindow *window;
    std::uint32_t id;
    std::uint32_t root = 0;
    const Atoms *atoms;
    int ownWidth = 0;
    int ownHeight = 0;
    bool wantsAbove = false;
    bool managerKeepsAbove = false;
    std::uint32_t topLevel = 0;
    bool userChoseOtherwise = false;
    bool unmappedByOthers = false;
    std::vector<std::uint32_t> lastState;
    int refusedWidth = 0;
    int refusedHeight = 0;
    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    std::uint32_t lastRaisedOver = 0;
    Clock::time_point lastRaise;
    int raisesOverSibling = 0;
    std::vector<std::uint32_t> insisting;
    QTimer mapCheck;
    QTimer restoreCheck;
    QTimer aboveLostCheck;
    std::uint32_t focusBeforeRestore = 0;
    Clock::time_point restoreStarted;
    bool restoring = false;
    Clock::time_point lastUndo;
    int mapAttempts = 0;
};
