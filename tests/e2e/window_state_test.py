"""The test window keeps the state it was closed in, under a real window manager: closed while minimized,
it comes back minimized at the next "ОК"; restored and closed, it comes back maximized.

Started by run_e2e.sh with openbox as the window manager. The state a window is to be mapped in is the
program's request (WM_HINTS, asked before the window is mapped); the state it gets is the manager's answer
(WM_STATE), which a manager may refuse: the request is checked, the answer taken as it comes.
Usage: window_state_test.py TESTMARK_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import unittest
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)

import pyatspi  # noqa: E402,F401  (the registry must be up before the program starts)
from Xlib import X, Xatom, display as xdisplay  # noqa: E402

from e2e_test import TEST_FILE, app_of, close_window, descendants, press, role, send_to_manager, showing, wait_for, \
    x_window  # noqa: E402

TESTMARK = None
NORMAL, ICONIC = 1, 3  # ICCCM window states
STATE_HINT = 1 << 1  # WM_HINTS carries an initial state


class TestWindowState(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "Тест.txt"), "wb") as f:
            f.write(TEST_FILE)
        self.x = xdisplay.Display()
        self.process = subprocess.Popen([TESTMARK], cwd=self.folder.name, stdin=subprocess.DEVNULL)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.x.close()
        self.folder.cleanup()

    def app(self):
        return app_of(self.process)

    def press_ok(self):
        def find():
            for window in self.app() or []:
                if window is not None and window.name == "Даные об учащемся" and showing(window):
                    return next((n for n in descendants(window)
                                 if role(n) == "push button" and n.name == "ОК"), None)
            return None
        press(wait_for("the button ОК", find))

    def find_test_window(self):
        """The X window titled Form2, or None (a new one may stand in for the old after a close)."""
        return x_window(self.x, "Form2")

    def managed_state(self, window):
        """The manager's answer, None while the window is withdrawn."""
        wm_state = self.x.intern_atom("WM_STATE")
        reply = window.get_property(wm_state, wm_state, 0, 2)
        return reply.value[0] if reply is not None and len(reply.value) else None

    def requested_state(self, window):
        hints = window.get_wm_hints()
        return hints.initial_state if hints is not None and hints.flags & STATE_HINT else NORMAL

    def maximized(self, window):
        reply = window.get_property(self.x.intern_atom("_NET_WM_STATE"), Xatom.ATOM, 0, 32)
        states = set(reply.value) if reply is not None else set()
        return {self.x.intern_atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                self.x.intern_atom("_NET_WM_STATE_MAXIMIZED_HORZ")} <= states

    def wait_managed(self, what, expected=(NORMAL, ICONIC)):
        """The test window once the manager has given it one of the expected states."""
        def find():
            window = self.find_test_window()
            return window if window is not None and self.managed_state(window) in expected else None
        return wait_for(what, find)

    def send_to_manager(self, window, message, data):
        send_to_manager(self.x, window, message, data)

    def close_test_window(self, window):
        close_window("Form2")
        wait_for("the test window withdrawn", lambda: True if self.managed_state(window) is None else None)

    def test_closed_minimized_comes_back_minimized_and_restored_comes_back_maximized(self):
        self.press_ok()
        window = self.wait_managed("the test window", [NORMAL])
        self.assertTrue(self.maximized(window))

        # Minimized by the user, as the minimize box or the taskbar asks the manager to, then closed.
        self.send_to_manager(window, "WM_CHANGE_STATE", [ICONIC])
        window = self.wait_managed("the test window minimized", [ICONIC])
        self.close_test_window(window)

        self.press_ok()
        window = self.wait_managed("the test window back")
        self.assertEqual(self.requested_state(window), ICONIC, "asked to be mapped minimized")

        # Restored by the user, then closed: it comes back as it was before it was minimized.
        if self.managed_state(window) == ICONIC:
            self.send_to_manager(window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime])  # 2: from a pager or taskbar
        window = self.wait_managed("the test window restored", [NORMAL])
        self.close_test_window(window)

        self.press_ok()
        window = self.wait_managed("the test window back again")
        self.assertEqual(self.requested_state(window), NORMAL, "asked to be mapped as a normal window")
        wait_for("the test window maximized", lambda: True if self.maximized(window) else None)


if __name__ == "__main__":
    TESTMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
