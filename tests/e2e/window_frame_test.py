"""The stored places and sizes are the windows' outer ones under a real window manager, whatever frame it
draws and at 100 % and 125 % scaling: the first window at its stored place and size, the test window at its
stored normal bounds once restored from maximized, the results window centred on the screen by its outer
size.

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
from Xlib import Xatom, display as xdisplay  # noqa: E402

from e2e_test import QUESTIONS, TEST_FILE, WAIT_SECONDS, child_of, close_window, press, send_to_manager, \
    shown_window, wait_for, x_window  # noqa: E402

TESTMARK = None
NORMAL = 1  # ICCCM window state

# The scaling, then the first window's, the test window's once restored from maximized and the results
# window's outer place and size in Qt's pixels on a screen of 1024 x 768 (at 125 %: 820 x 615), and how far
# they may be off: at a fractional scaling a frame of one screen pixel is a whole one of Qt's, and a place
# inside it rounds on the way to the screen.
SCALES = [
    ("100", "1", (247, 169, 409, 166), (244, 167, 696, 480), (307, 228, 409, 312), 0),
    ("125", "1.25", (247, 169, 409, 166), (244, 167, 696, 480), (205, 151, 409, 312), 1),
]


class TestWindowFrame(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "Тест.txt"), "wb") as f:
            f.write(TEST_FILE)
        self.x = xdisplay.Display()
        self.process = None

    def tearDown(self):
        self.tearDownProcess()
        self.x.close()
        self.folder.cleanup()

    def tearDownProcess(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def start(self, scale):
        self.tearDownProcess()
        env = dict(os.environ, QT_SCALE_FACTOR=scale)
        self.process = subprocess.Popen([TESTMARK], cwd=self.folder.name, stdin=subprocess.DEVNULL, env=env)

    def outer(self, title, scale):
        """The manager's frame around the window of that title, in Qt's pixels, or None while unmanaged."""
        window = x_window(self.x, title)
        if window is None:
            return None
        wm_state = self.x.intern_atom("WM_STATE")
        reply = window.get_property(wm_state, wm_state, 0, 2)
        if reply is None or not len(reply.value) or reply.value[0] != NORMAL:
            return None
        root = self.x.screen().root
        while window.query_tree().parent != root:
            window = window.query_tree().parent
        geometry = window.get_geometry()
        border = 2 * geometry.border_width
        return tuple(round(v / float(scale))
                     for v in (geometry.x, geometry.y, geometry.width + border, geometry.height + border))

    def assertOuter(self, title, scale, expected, slack):
        """The window comes to that outer place and size (one being restored gets there in its own time)."""
        seen = [None]

        def there():
            seen[0] = self.outer(title, scale)
            if seen[0] is not None and all(abs(a - e) <= slack for a, e in zip(seen[0], expected)):
                return True
            return None
        try:
            wait_for("the outer place and size of " + title, there)
        except AssertionError:
            self.fail("%s: %r, not %r (give or take %d)" % (title, seen[0], expected, slack))

    def restore(self, title):
        """Once the manager holds the window maximized, asks it to restore the window, as its maximize box
        does."""
        maximized = [self.x.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     self.x.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ")]

        def held():
            window = x_window(self.x, title)
            reply = window.get_property(self.x.intern_atom("_NET_WM_STATE"), Xatom.ATOM, 0, 32)
            return window if reply is not None and set(maximized) <= set(reply.value) else None
        window = wait_for("the window %s maximized" % title, held)
        send_to_manager(self.x, window, "_NET_WM_STATE", [0] + maximized + [1])  # 0: remove; 1: from a program

    def test_outer_places_and_sizes_as_stored(self):
        for name, scale, first, restored, results, slack in SCALES:
            with self.subTest(scale=name):
                self.start(scale)
                form1 = shown_window(self.process, "Даные об учащемся")
                self.assertOuter("Даные об учащемся", scale, first, slack)
                press(child_of(form1, "push button", "ОК"))

                form2 = shown_window(self.process, "Form2")
                self.restore("Form2")
                self.assertOuter("Form2", scale, restored, slack)
                for question, _, chosen in QUESTIONS:
                    group = child_of(form2, "panel", question)
                    press(child_of(group, "radio button", chosen))
                    press(child_of(form2, "push button", ">>>"))

                shown_window(self.process, "Результаты тестирования")
                self.assertOuter("Результаты тестирования", scale, results, slack)
                close_window("Результаты тестирования")
                self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)


if __name__ == "__main__":
    TESTMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
