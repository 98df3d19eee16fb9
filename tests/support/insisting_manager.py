"""A tiling window manager of the tests' own: it maps every window at one size of its choosing
and answers every configure request with that size again, writing a line for each request.

    insisting_manager.py WIDTH HEIGHT       (on the X display that DISPLAY names)"""

import sys

from Xlib import X, display


def main(width, height):
    connection = display.Display()
    connection.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask)
    connection.sync()
    print("managing", flush=True)
    while True:
        event = connection.next_event()
        if event.type == X.MapRequest:
            event.window.configure(x=0, y=0, width=width, height=height)
            event.window.map()
        elif event.type == X.ConfigureRequest:
            print("configure request", flush=True)
            event.window.configure(x=0, y=0, width=width, height=height)
        connection.flush()


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]))
