"""The stored places and sizes are the windows' outer ones under a real window manager, whatever frame it
draws and at 100 % and 125 % scaling: the first window at its stored place and size, the results window
centred on the screen by its outer size.

Started by run_e2e.sh with openbox as the window manager. The outer geometry is the manager's frame window
around the program's window (the child of the root that holds it), in the screen's pixels; at 125 % it is
taken back to Qt's pixels to compare with the stored values.
Usage: window_frame_test.py TESTMARK_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import unittest
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)

import pyatspi  # noqa: E402,F401  (the registry must be up before the program starts)
from Xlib import display as xdisplay  # noqa: E402

from e2e_test import QUESTIONS, TEST_FILE, WAIT_SECONDS, app_of, close_window, descendants, press, role, showing, wait_for, \
    x_window  # noqa: E402

TESTMARK = None
NORMAL = 1  # ICCCM window state

# The scaling, then the first window's and the results window's outer place and size in Qt's pixels on a
# screen of 1024 x 768 (at 125 %: 820 x 615), and how far they may be off: at a fractional scaling a frame of
# one screen pixel is a whole one of Qt's, and a place inside it rounds on the way to the screen.
SCALES = [
    ("100", "1", (247, 169, 409, 166), (307, 228, 409, 312), 0),
    ("125", "1.25", (247, 169, 409, 166), (205, 151, 409, 312), 1),
]


class TestWindowFrame(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "Тест.txt"), "wb") as f:
            f.write(TEST_FILE)
        self.x = xdisplay.Display()
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.x.close()
        self.folder.cleanup()

    def start(self, scale):
        env = dict(os.environ, QT_SCALE_FACTOR=scale)
        self.process = subprocess.Popen([TESTMARK], cwd=self.folder.name, stdin=subprocess.DEVNULL, env=env)

    def window(self, title):
        def find():
            for window in app_of(self.process) or []:
                if window is not None and window.name == title and showing(window):
                    return window
            return None
        return wait_for("the window " + title, find)

    def child(self, window, role_name, name):
        return wait_for("%s %r in %s" % (role_name, name, window.name), lambda: next(
            (n for n in descendants(window) if role(n) == role_name and n.name == name), None))

    def outer(self, title, scale):
        """The manager's frame around the window of that title once it is managed, in Qt's pixels."""
        wm_state = self.x.intern_atom("WM_STATE")

        def frame():
            window = x_window(self.x, title)
            if window is None:
                return None
            reply = window.get_property(wm_state, wm_state, 0, 2)
            if reply is None or not len(reply.value) or reply.value[0] != NORMAL:
                return None
            root = self.x.screen().root
            while window.query_tree().parent != root:
                window = window.query_tree().parent
            return window

        geometry = wait_for("the frame of " + title, frame).get_geometry()
        border = 2 * geometry.border_width
        return tuple(round(v / float(scale))
                     for v in (geometry.x, geometry.y, geometry.width + border, geometry.height + border))

    def assertClose(self, actual, expected, slack):
        self.assertTrue(all(abs(a - e) <= slack for a, e in zip(actual, expected)),
                        "%r, not %r (give or take %d)" % (actual, expected, slack))

    def test_outer_places_and_sizes_as_stored(self):
        for name, scale, first, results, slack in SCALES:
            with self.subTest(scale=name):
                self.start(scale)
                form1 = self.window("Даные об учащемся")
                self.assertClose(self.outer("Даные об учащемся", scale), first, slack)
                press(self.child(form1, "push button", "ОК"))

                form2 = self.window("Form2")
                for question, _, chosen in QUESTIONS:
                    group = self.child(form2, "panel", question)
                    press(self.child(group, "radio button", chosen))
                    press(self.child(form2, "push button", ">>>"))

                self.window("Результаты тестирования")
                self.assertClose(self.outer("Результаты тестирования", scale), results, slack)
                close_window("Результаты тестирования")
                self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)


if __name__ == "__main__":
    TESTMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
