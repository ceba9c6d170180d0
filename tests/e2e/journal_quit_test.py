"""The teacher's viewer ends like any program: closing its window, "Журнал → Выход" and Ctrl+Q each end the
real testmark-journal process, with exit code 0.

Started by run_e2e.sh, which provides the X display, the D-Bus session and the accessibility bus.
Usage: journal_quit_test.py TESTMARK_JOURNAL_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import unittest

import pyatspi  # noqa: F401  (the registry must be up before the viewer starts)
from e2e_test import WAIT_SECONDS, app_of, close_window, descendants, press, role, showing, wait_for, x_window
from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

VIEWER = None
TITLE = "Журнал результатов"


def press_keys(connection, window, *names):
    """Gives the window the keyboard and presses the keys together, as a person would."""
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    connection.sync()
    codes = [connection.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(connection, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(connection, X.KeyRelease, code)
    connection.sync()


class ViewerQuits(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        environment = dict(os.environ)
        # No journal setting of this machine: the window says so, and is the same window all the same.
        environment.pop("TESTMARK_JOURNAL", None)
        environment["XDG_CONFIG_HOME"] = self.folder.name
        environment["XDG_CONFIG_DIRS"] = self.folder.name
        self.process = subprocess.Popen([VIEWER], cwd=self.folder.name, env=environment,
                                        stdin=subprocess.DEVNULL)
        self.window = wait_for("the window " + TITLE, self.find_window)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()

    def find_window(self):
        for window in app_of(self.process) or []:
            if window is not None and window.name.startswith(TITLE) and showing(window):
                return window
        return None

    def assert_ends(self):
        self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)

    def test_closing_the_window_ends_the_process(self):
        close_window(TITLE)
        self.assert_ends()

    def find_item(self, name):
        """A showing menu or menu item of the viewer by its name: the menu bar's, or its open menu's, which
        is a window of its own."""
        for window in app_of(self.process) or []:
            for node in descendants(window):
                if role(node) in ("menu", "menu item") and node.name == name and showing(node):
                    return node
        return None

    def test_journal_exit_ends_the_process(self):
        press(wait_for("the menu Журнал", lambda: self.find_item("Журнал")))
        press(wait_for("the menu item Выход", lambda: self.find_item("Выход")))
        self.assert_ends()

    def test_ctrl_q_ends_the_process(self):
        connection = xdisplay.Display()
        try:
            window = wait_for("the X window " + TITLE, lambda: x_window(connection, TITLE))
            press_keys(connection, window, "Control_L", "q")
        finally:
            connection.close()
        self.assert_ends()


if __name__ == "__main__":
    VIEWER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
