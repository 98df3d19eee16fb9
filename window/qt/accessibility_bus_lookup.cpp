#include "window/qt/accessibility_bus_lookup.h"

#include <dbus/dbus.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *busService = "org.a11y.Bus";
constexpr const char *busPath = "/org/a11y/bus";

struct Closer {
    void operator()(DBusConnection *bus) const
    {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
};
using Bus = std::unique_ptr<DBusConnection, Closer>;

struct MessageUnref {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// What the look-up tells the rest of the program. Made once and never destroyed: the look-up's
// thread may still wait on a silent bus when the program ends.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> answered;
    std::function<void(const std::string &)> found;
};
Shared *shared = nullptr;

// Where libdbus finds the session bus: the variable, else the user's bus socket in
// XDG_RUNTIME_DIR, else an autolaunched one. Read on the main thread, before other threads run.
std::string sessionBusAddress()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat status {};
        if (stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)
            && status.st_uid == getuid())
            return "unix:path=" + socket;
    }
    return "autolaunch:";
}

Bus openSessionBus(const std::string &address, DBusError *error)
{
    Bus bus(dbus_connection_open_private(address.c_str(), error));
    if (!bus || !dbus_bus_register(bus.get(), error))
        return nullptr;
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    return bus;
}

// A bus that accepts and answers late makes the first request time out; it is asked again, as
// long as it keeps the connection. A refused or absent bus ends the look-up.
Bus connectToSessionBus(const std::string &address)
{
    for (;;) {
        DBusError error;
        dbus_error_init(&error);
        Bus bus = openSessionBus(address, &error);
        if (bus)
            return bus;
        const bool late = dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY)
                          || dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT);
        dbus_error_free(&error);
        if (!late)
            return nullptr;
    }
}

void tellAnswered(bool answered)
{
    std::lock_guard lock(shared->mutex);
    shared->answered = answered;
    shared->changed.notify_all();
}

// The address goes to whoever asked for it, once someone has.
void deliver(const std::string &address)
{
    std::function<void(const std::string &)> found;
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [] { return bool(shared->found); });
        found = shared->found;
    }
    found(address);
}

Message call(DBusConnection *bus, Message request)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, request.get(),
                                                                   DBUS_TIMEOUT_INFINITE, &error);
    dbus_error_free(&error);
    return Message(reply);
}

Message methodCall(const char *service, const char *path, const char *interface,
                   const char *method)
{
    return Message(dbus_message_new_method_call(service, path, interface, method));
}

bool serviceRunning(DBusConnection *bus)
{
    Message request = methodCall(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner");
    dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &busService, DBUS_TYPE_INVALID);
    Message reply = call(bus, std::move(request));
    dbus_bool_t owned = false;
    return reply && dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_BOOLEAN, &owned,
                                          DBUS_TYPE_INVALID) && owned;
}

bool statusProperty(DBusConnection *bus, const char *name)
{
    constexpr const char *statusInterface = "org.a11y.Status";
    Message request = methodCall(busService, busPath, DBUS_INTERFACE_PROPERTIES, "Get");
    dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &statusInterface, DBUS_TYPE_STRING,
                             &name, DBUS_TYPE_INVALID);
    Message reply = call(bus, std::move(request));
    DBusMessageIter iterator;
    if (!reply || !dbus_message_iter_init(reply.get(), &iterator)
        || dbus_message_iter_get_arg_type(&iterator) != DBUS_TYPE_VARIANT)
        return false;
    DBusMessageIter value;
    dbus_message_iter_recurse(&iterator, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN)
        return false;
    dbus_bool_t on = false;
    dbus_message_iter_get_basic(&value, &on);
    return on;
}

// As Qt decides: accessibility is on when a screen reader or any other client asked for it.
bool switchedOn(DBusConnection *bus)
{
    return std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") || statusProperty(bus, "IsEnabled")
           || statusProperty(bus, "ScreenReaderEnabled");
}

std::string busAddress(DBusConnection *bus)
{
    Message reply = call(bus, methodCall(busService, busPath, busService, "GetAddress"));
    const char *address = nullptr;
    if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &address,
                                         DBUS_TYPE_INVALID))
        return {};
    return address;
}

// Until the accessibility bus's service starts or its status changes. A signal may have come in
// already, while the last answers were awaited: those waiting are looked at first.
bool waitForChange(DBusConnection *bus)
{
    for (;;) {
        while (DBusMessage *message = dbus_connection_pop_message(bus)) {
            const bool signal = dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL;
            dbus_message_unref(message);
            if (signal)
                return true;
        }
        if (!dbus_connection_read_write(bus, -1))
            return false; // the session bus went away
    }
}

void lookUp(const std::string &sessionBus)
{
    Bus bus = connectToSessionBus(sessionBus);
    tellAnswered(bool(bus));
    if (!bus)
        return;
    dbus_bus_add_match(bus.get(), "type='signal',sender='org.freedesktop.DBus',"
                                  "member='NameOwnerChanged',arg0='org.a11y.Bus'", nullptr);
    dbus_bus_add_match(bus.get(), "type='signal',interface='org.freedesktop.DBus.Properties',"
                                  "member='PropertiesChanged',path='/org/a11y/bus'", nullptr);
    do {
        if (serviceRunning(bus.get()) && switchedOn(bus.get())) {
            if (const std::string address = busAddress(bus.get()); !address.empty())
                deliver(address);
            return;
        }
    } while (waitForChange(bus.get()));
}

} // namespace

void AccessibilityBusLookup::start()
{
    shared = new Shared;
    // Named in the environment, so that Qt finds the same bus, and so that hiding it later
    // changes a variable that exists instead of growing the environment under a reader.
    const std::string address = sessionBusAddress();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 0);
    // Never joined: a thread still waiting on a silent bus ends with the process.
    std::thread(lookUp, address).detach();
}

bool AccessibilityBusLookup::sessionBusAnswered(std::chrono::milliseconds patience)
{
    if (!shared)
        return false;
    std::unique_lock lock(shared->mutex);
    shared->changed.wait_for(lock, patience, [] { return shared->answered.has_value(); });
    return shared->answered.value_or(false);
}

void AccessibilityBusLookup::whenFound(std::function<void(const std::string &address)> found)
{
    if (!shared)
        return;
    std::lock_guard lock(shared->mutex);
    shared->found = std::move(found);
    shared->changed.notify_all();
}
