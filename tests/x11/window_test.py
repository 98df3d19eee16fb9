"""The built program on a real X server under openbox, used as a person would use it."""

import sys
import unittest

from Xlib import X, Xatom

from program import (BLUE, CLIENT, DISPLAY_STRIP, LABEL, RED, STRIP_BACKGROUND, RunningProgram,
                     button_rect, face_of, scaled)
from xsession import SessionTestCase, wait_until

PROGRAM = sys.argv.pop(1)

class WindowOnX11(SessionTestCase):
    def setUp(self):
        self.program = RunningProgram(self.session, PROGRAM)
        self.addCleanup(self.program.end)

    def test_fixed_client_area_and_frame_hints(self):
        session, window = self.session, self.program.window
        self.assertEqual(session.geometry(window)[2:], CLIENT)

        hints = window.get_wm_normal_hints()
        self.assertEqual((hints.min_width, hints.min_height), CLIENT)
        self.assertEqual((hints.max_width, hints.max_height), CLIENT)

        flags, functions, decorations = session.property(window, "_MOTIF_WM_HINTS")[:3]
        resize, move, minimize, maximize, close = 1 << 1, 1 << 2, 1 << 3, 1 << 4, 1 << 5
        self.assertEqual(flags & 3, 3)
        self.assertEqual(functions, move | close)
        self.assertFalse(decorations & (1 << 0 | 1 << 2 | 1 << 5 | 1 << 6))  # all, resize, min, max
        self.assertFalse(functions & (resize | minimize | maximize))

        allowed = session.atoms(window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", allowed)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", allowed)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", allowed)
        self.assertEqual(session.property(window, "WM_NAME"), b"KORVEX-DUVIDU RIVOVIV")

    def test_screen_shows_the_exact_colours(self):
        shot, left, top = self.program.shot()
        for value in range(37):
            x, y, width, height = button_rect(value)
            for px, py in ((x + 4, y + 4), (x + width - 5, y + height - 5), (x + 4, y + height - 5)):
                with self.subTest(value=value, point=(px, py)):
                    self.assertEqual(shot.pixel(left + px, top + py), face_of(value))
        x, y, width, height = DISPLAY_STRIP
        for px, py in ((x, y), (x + width - 1, y), (x + width // 2, y + height // 2),
                       (x, y + height - 2), (x + width - 1, y + height - 2)):
            self.assertEqual(shot.pixel(left + px, top + py), STRIP_BACKGROUND, (px, py))
        self.assertEqual(shot.count(RED, left + x, top + y, width, height), 0)

        x, y, width, height = LABEL
        blue = shot.count(BLUE, left + x, top + y, CLIENT[0], height)
        self.assertGreater(blue, 200)
        # The line begins with eight blanks: nothing is drawn at its very start.
        self.assertEqual(shot.count(BLUE, left, top + y, 30, height), 0)
        print("pixel samples: zero %s, one %s, two %s, strip %s, blue line pixels %d" % (
            shot.pixel(left + 20, top + 90), shot.pixel(left + 60, top + 148),
            shot.pixel(left + 60, top + 116), shot.pixel(left + 4, top + 12), blue))

    def test_a_real_click_on_17_shows_its_line_in_red_centred(self):
        self.program.click_number(17)
        red = wait_until(self.program.red_in_display, what="red text")
        shot, left, top = self.program.shot()
        x, y, width, height = DISPLAY_STRIP
        columns = [px for px in range(width)
                   if any(shot.pixel(left + px, top + py) == RED for py in range(y, y + height))]
        middle = (columns[0] + columns[-1]) / 2
        self.assertLess(abs(middle - width / 2), 4, "the line is not centred: %s" % middle)
        self.assertEqual(shot.pixel(left + 4, top + y + 4), STRIP_BACKGROUND)
        print("after a click on 17: %d red pixels, columns %d to %d" % (red, columns[0], columns[-1]))

    def test_window_manager_cannot_resize_minimize_or_maximize_it(self):
        session, window = self.session, self.program.window
        before = session.geometry(window)
        window.configure(width=800, height=600)
        session.display.sync()
        maximize = ["_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"]
        session.client_message(window, "_NET_WM_STATE", [1] + [session.atom(a) for a in maximize])
        session.client_message(window, "_NET_WM_STATE", [1, session.atom("_NET_WM_STATE_FULLSCREEN")])
        session.settle()
        self.assertEqual(session.geometry(window)[2:], CLIENT)
        self.assertEqual(session.geometry(window), before)

        iconic = 3
        session.client_message(window, "WM_CHANGE_STATE", [iconic])
        session.settle()
        wait_until(lambda: window.get_attributes().map_state == X.IsViewable,
                   what="the window to return")
        self.assertEqual(session.geometry(window)[2:], CLIENT)
        self.assertNotIn("_NET_WM_STATE_HIDDEN", session.atoms(window, "_NET_WM_STATE"))

    def test_close_through_the_window_manager_ends_with_status_0(self):
        self.session.client_message(self.program.window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2])
        self.assertEqual(self.program.process.wait(10), 0)

    def test_alt_f4_ends_with_status_0(self):
        self.session.activate(self.program.window)
        wait_until(lambda: self.session.active_window() == self.program.window.id,
                   what="activation")
        self.session.key("F4", "Alt_L")
        self.assertEqual(self.program.process.wait(10), 0)


def bounding_box(shot, test, left, top, width, height):
    """The box (left, top, right, bottom) of the pixels that pass the test, or None."""
    points = [(x, y) for y in range(top, top + height) for x in range(left, left + width)
              if test(shot.pixel(x, y))]
    if not points:
        return None
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


class WindowOnScaledScreens(SessionTestCase):
    """On a screen with 1.5 or 2 device pixels to the logical one, the whole window scales as
    one: its rectangles grow by the factor, the faces keep their exact colours and every text
    stays inside its own control."""

    FACTORS = (1.5, 2)

    def start(self, factor):
        env = dict(self.session.env, QT_SCALE_FACTOR=str(factor))
        program = RunningProgram(self.session, PROGRAM, env=env, scale=factor)
        self.addCleanup(program.end)
        return program

    def test_rectangles_faces_and_texts_scale_together(self):
        for factor in self.FACTORS:
            with self.subTest(factor=factor):
                self.check_scaled_window(self.start(factor), factor)

    def check_scaled_window(self, program, factor):
        self.assertEqual(self.session.geometry(program.window)[2:], scaled(CLIENT, factor))
        shot, left, top = program.shot()
        inset = round(6 * factor)  # inside the focus rectangle too
        for value in range(37):
            x, y, width, height = scaled(button_rect(value), factor)
            self.assertEqual(shot.pixel(left + x + inset, top + y + inset), face_of(value), value)
            self.assertEqual(shot.pixel(left + x + width - 1 - inset, top + y + height - 1 - inset),
                             face_of(value), value)
            if value == 0:
                continue  # the focus rectangle stands inside the focused button
            # The caption: something else than the face, inside the two lines of the edge.
            box = bounding_box(shot, lambda p, face=face_of(value): p != face,
                               left + x + 2, top + y + 2, width - 4, height - 4)
            self.assertIsNotNone(box, value)
            self.assertGreater(box[0], left + x + 2, value)
            self.assertLess(box[2], left + x + width - 3, value)

        x, y, width, height = scaled(LABEL, factor)
        client_width = scaled(CLIENT, factor)[0]
        blue = bounding_box(shot, lambda p: p == BLUE, left + x, top + y, client_width, height)
        self.assertIsNotNone(blue)
        self.assertGreater(blue[1], top + y)
        self.assertLess(blue[3], top + y + height - 1)
        self.assertLess(blue[2], left + client_width - 1, "the golden line is cut")

        program.click_number(17)
        wait_until(program.red_in_display, what="red text")
        shot, left, top = program.shot()
        x, y, width, height = scaled(DISPLAY_STRIP, factor)
        red = bounding_box(shot, lambda p: p == RED, left + x, top + y, width, height)
        self.assertGreater(red[1], top + y, "the display's line is cut at the top")
        self.assertLess(red[3], top + y + height - 1, "the display's line is cut at the bottom")
        self.assertLess(abs((red[0] + red[2]) / 2 - (left + x + width / 2)), 3 * factor)


if __name__ == "__main__":
    unittest.main(verbosity=2)
