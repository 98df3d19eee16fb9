"""The program's window as a person sees it: where its parts are and what colours they have, and
the running program on a test's X session."""

from xsession import Timeout, wait_until

CLIENT = (457, 248)
DISPLAY_STRIP = (0, 8, 457, 41)
LABEL = (0, 208, 465, 33)
FACES = {"green": (0, 255, 0), "orange": (255, 128, 0), "grey": (128, 128, 128)}
ORANGE = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}
STRIP_BACKGROUND = (192, 255, 255)
# The display's line for each number, 0 to 36, as the board shows it.
LINES = ["0-5-18-34", " 1-21-30-12", "2-14-3-30", "3-23-9-25", "4-1-12-36", "5-32-27-18",
         "6-18-15-5", "7-36-1-19", "8-3-17-14", "9-34-5-0", "10-0-6-9", "11-12-2-1",
         "12-30-14-21", "13-7-4-16", "14-25-23-3", "15-16-7-27", "16-19-36-7", "17-9-0-23",
         "18-27-16-32", "19-33-28-13", "20-2-8-35", "21-20-35-11", "22-6-24-0", "23-26-34-31",
         "24-15-13-29", "25-31-26-8", "26-10-22-17", "27-29-19-24", "28-11-20-4", "29-13-33-15",
         "30-35-25-20", "31-17-10-26", "32-24-29-6", "33-4-11-28", "0-34-22-10", "35-8-31-2",
         "36-28-21-33"]
RED = (255, 0, 0)
BLUE = (0, 0, 255)


def button_rect(value):
    """A number button's rectangle in the client area, from the frame's origin at (0, 48)."""
    if value == 0:
        return (16, 48 + 32, 33, 89)
    column, row = (value - 1) // 3, 2 - (value - 1) % 3
    return (56 + 32 * column, 48 + 32 + 32 * row, 25, 25)


def scaled(rect, scale):
    """A rectangle of logical pixels in the device pixels of a screen scaled by a factor."""
    return tuple(round(v * scale) for v in rect)


def face_of(value):
    return FACES["green" if value == 0 else "orange" if value in ORANGE else "grey"]


class RunningProgram:
    """The program started on the session, its window found and first painted. On a scaled
    screen (scale > 1) every rectangle here is taken in device pixels."""

    def __init__(self, session, program, env=None, scale=1, title=None):
        self.session, self.scale = session, scale
        argv = program if isinstance(program, list) else [program]
        self.process = session.start(argv, env=env or session.env)
        session.programs.append(self.process)
        try:
            self.window = session.window_of(self.process, title=title)
            try:
                wait_until(self.fully_painted, what="the first frame")
            except Timeout as timeout:
                raise Timeout("%s: at %s the screen showed %s" % (
                    timeout, session.on_screen(self.window), self.seen)) from None
        except BaseException:
            self.end()
            raise

    def rect(self, rect):
        return scaled(rect, self.scale)

    def fully_painted(self):
        """The strip, the first and last buttons and the bottom line are on the screen, as far
        as the screen shows them."""
        shot, left, top = self.shot()
        inset = round(4 * self.scale)
        _, strip_top, _, _ = self.rect(DISPLAY_STRIP)
        wanted = [((inset, strip_top + inset), STRIP_BACKGROUND)]
        for value in (0, 1, 36):
            x, y, _, _ = self.rect(button_rect(value))
            wanted.append(((x + inset, y + inset), face_of(value)))
        seen = [(shot.pixel(left + x, top + y), colour) for (x, y), colour in wanted]
        self.seen = ["%s where %s belongs" % pair for pair in seen]
        if not all(pixel == colour for pixel, colour in seen if pixel is not None):
            return False
        x, y, width, height = self.rect(LABEL)
        if shot.pixel(left + x, top + y + height - 1) is None:
            return seen[0][0] is not None  # the bottom line is off the screen
        return shot.count(BLUE, left + x, top + y, self.size()[0], height) > 0

    def size(self):
        return scaled(CLIENT, self.scale)

    def origin(self):
        left, top, _, _ = self.session.geometry(self.window)
        return left, top

    def shot(self):
        left, top, _, _ = self.session.on_screen(self.window)
        width, height = self.size()
        return self.session.screenshot(left, top, width, height), left, top

    def red_in_display(self):
        shot, left, top = self.shot()
        x, y, width, height = self.rect(DISPLAY_STRIP)
        return shot.count(RED, left + x, top + y, width, height)

    def shows_zero_face(self):
        """The "0" face shows exactly its colour: nothing covers the program there."""
        shot, left, top = self.shot()
        x, y, width, height = button_rect(0)
        return all(shot.pixel(left + px, top + py) == FACES["green"]
                   for px, py in ((x + 4, y + 4), (x + width // 2, y + height // 2)))

    def window_over(self, margin=20, colour=0xff00ff):
        """An ordinary window opened later, larger than the program on every side and placed by
        the user over it."""
        left, top, width, height = self.session.on_screen(self.window)
        return self.session.make_window(left - margin, top - margin, width + 2 * margin,
                                        height + 2 * margin, colour=colour)

    def click_number(self, value):
        left, top = self.origin()
        x, y, width, height = self.rect(button_rect(value))
        self.session.click(left + x + width // 2, top + y + height // 2)

    def end(self):
        """Ends the program, and waits until the desktop has let its window go: a program
        started next gets the same window id from the server."""
        status = self.session.end(self.process)
        if self.session.processes:  # the session is still open
            self.session.settle("the desktop to let the window go")
        return status
