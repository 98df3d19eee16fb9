"""A session bus that the test holds: a socket of its own that accepts connections and answers
nothing until released, then passes each connection on to the real session bus. Never released,
it is a wedged bus."""

import os
import selectors
import socket
import threading


def real_bus_socket():
    """The real session bus's socket address, from DBUS_SESSION_BUS_ADDRESS (unix transports)."""
    for address in os.environ["DBUS_SESSION_BUS_ADDRESS"].split(";"):
        transport, _, options = address.partition(":")
        values = dict(option.split("=", 1) for option in options.split(",") if "=" in option)
        if transport == "unix" and "path" in values:
            return values["path"]
        if transport == "unix" and "abstract" in values:
            return "\0" + values["abstract"]
    raise RuntimeError("no unix session bus to pass connections on to")


class HeldBus:
    def __init__(self, folder):
        self.path = os.path.join(folder, "held-bus")
        self.address = "unix:path=" + self.path
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(self.path)
        self.listener.listen(16)
        self.released = threading.Event()
        self.closing = threading.Event()
        self.accepted = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def release(self):
        self.released.set()

    def close(self):
        self.closing.set()
        self.released.set()
        self.listener.close()
        self.thread.join(5)
        for connection in self.accepted:
            connection.close()

    def _serve(self):
        while not self.closing.is_set():
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.accepted.append(client)
            threading.Thread(target=self._pass_on, args=(client,), daemon=True).start()

    def _pass_on(self, client):
        self.released.wait()
        if self.closing.is_set():
            return
        bus = socket.socket(socket.AF_UNIX)
        self.accepted.append(bus)
        bus.connect(real_bus_socket())
        selector = selectors.DefaultSelector()
        selector.register(client, selectors.EVENT_READ, bus)
        selector.register(bus, selectors.EVENT_READ, client)
        while not self.closing.is_set():
            for key, _ in selector.select(0.5):
                try:
                    data = key.fileobj.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    return
                key.data.sendall(data)
