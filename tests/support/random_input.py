"""A random stream of real X input for a window, replayable from its seed: clicks anywhere in and
around the window, lone presses and releases, drags, double clicks, the wheel, and the keys a
user might hit, alone or with Shift or Control. Nothing stays held down after a stream."""

import random

from Xlib import X, XK
from Xlib.ext import xtest

KEYS = ["Tab", "space", "Return", "KP_Enter", "Escape", "Menu", "BackSpace", "Delete", "Up",
        "Down", "Left", "Right", "Home", "End", "F1", "F10"]
KEYS += list("abcdefghijklmnopqrstuvwxyz0123456789")


class RandomInput:
    def __init__(self, display, seed, keys=KEYS):
        self.display, self.keys = display, keys
        self.random = random.Random(seed)
        self.held_buttons = set()
        self.count = 0

    def code(self, name):
        return self.display.keysym_to_keycode(XK.string_to_keysym(name))

    def fake(self, kind, detail=0, **where):
        xtest.fake_input(self.display, kind, detail, **where)
        self.count += 1

    def move(self, point):
        self.fake(X.MotionNotify, x=point[0], y=point[1])

    def click(self, point, button=1, times=1):
        self.move(point)
        for _ in range(times):
            self.fake(X.ButtonPress, button)
            self.fake(X.ButtonRelease, button)

    def key(self, name, *modifiers):
        for modifier in modifiers:
            self.fake(X.KeyPress, self.code(modifier))
        self.fake(X.KeyPress, self.code(name))
        self.fake(X.KeyRelease, self.code(name))
        for modifier in reversed(modifiers):
            self.fake(X.KeyRelease, self.code(modifier))

    def stream(self, events, inside, around):
        """About this many events; inside() gives a point of the window, around() one near it
        where only the left button is used."""
        start = self.count
        r = self.random
        while self.count - start < events:
            choice = r.random()
            if choice < 0.35:
                self.click(inside(r), r.choice((1, 1, 1, 2, 3)))
            elif choice < 0.45:
                self.click(around(r))
            elif choice < 0.50:
                self.click(inside(r), times=2)
            elif choice < 0.55:
                self.drag(inside(r), inside(r))
            elif choice < 0.60:
                self.lone_button(inside(r))
            elif choice < 0.65:
                self.click(inside(r), r.choice((4, 5)))
            elif choice < 0.80:
                self.key(r.choice(("Tab", "Tab", "space", "Return")))
            elif choice < 0.85:
                self.key("Tab", "Shift_L")
            elif choice < 0.90:
                self.key(r.choice(("v", "a", "c", "x", "z")), "Control_L")
            else:
                self.key(r.choice(self.keys))
        self.release_all()
        self.display.sync()

    def drag(self, start, end):
        self.move(start)
        self.fake(X.ButtonPress, 1)
        steps = self.random.randint(1, 8)
        for i in range(1, steps + 1):
            self.move((start[0] + (end[0] - start[0]) * i // steps,
                       start[1] + (end[1] - start[1]) * i // steps))
        self.fake(X.ButtonRelease, 1)

    def lone_button(self, point):
        button = self.random.choice((1, 2, 3))
        self.move(point)
        if button in self.held_buttons:
            self.fake(X.ButtonRelease, button)
            self.held_buttons.discard(button)
        else:
            self.fake(X.ButtonPress, button)
            self.held_buttons.add(button)

    def release_all(self):
        for button in sorted(self.held_buttons):
            self.fake(X.ButtonRelease, button)
        self.held_buttons.clear()
