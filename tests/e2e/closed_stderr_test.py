"""The real executable started as some launchers start it: with standard error closed and without
XDG_RUNTIME_DIR, on the virtual display that run_e2e.sh provides. Its first window must appear; without the
start-up guard the X connection takes descriptor 2, Qt's warning about the runtime folder goes into it and
the program waits forever for a reply that never comes.

Usage: closed_stderr_test.py TESTMARK_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay

TITLE = "Даные об учащемся"


def window_titles(connection):
    names = []
    utf8 = connection.intern_atom("UTF8_STRING")
    net_name = connection.intern_atom("_NET_WM_NAME")

    def walk(window):
        try:
            prop = window.get_full_property(net_name, utf8)
            if prop is not None:
                names.append(prop.value.decode("utf-8", "replace"))
            for child in window.query_tree().children:
                walk(child)
        except Exception:  # a window may vanish while it is walked
            pass

    walk(connection.screen().root)
    return names


def main():
    executable = os.path.abspath(sys.argv[1])
    environment = dict(os.environ)
    environment.pop("XDG_RUNTIME_DIR", None)
    environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    environment["QT_QPA_PLATFORM"] = "xcb"
    connection = xdisplay.Display()
    with tempfile.TemporaryDirectory() as folder:
        process = subprocess.Popen(
            [executable],
            cwd=folder,
            env=environment,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            preexec_fn=lambda: os.close(2),
        )
        try:
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                if process.poll() is not None:
                    print(f"closed stderr: testmark ended with {process.returncode} before its window")
                    return 1
                if TITLE in window_titles(connection):
                    print("closed stderr: the first window is shown")
                    return 0
                time.sleep(0.2)
            print("closed stderr: no window within 30 s (the program hangs)")
            return 1
        finally:
            process.kill()
            process.wait()


if __name__ == "__main__":
    sys.exit(main())
