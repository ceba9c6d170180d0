"""A student takes a whole test with the real testmark executable, driven through the accessibility bus.

Started by run_e2e.sh, which provides the X display, the D-Bus session and the accessibility bus.
Usage: e2e_test.py TESTMARK_EXECUTABLE
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

# pyatspi's own calls into the deprecated parts of libatspi would fill the log.
warnings.filterwarnings("ignore", category=DeprecationWarning)

import pyatspi  # noqa: E402
from Xlib import X, display as xdisplay, protocol  # noqa: E402

TESTMARK = None
WAIT_SECONDS = 30

# Three questions, written as a teacher would on Windows: Windows-1251, CR LF, a title line, option
# letters before the markers, a blank line between questions.
TEST_FILE = "\r\n".join([
    "Проверочный тест",
    "",
    "1. &Сколько будет 2 + 2?",
    "#1 3",
    "#5 4",
    "#1 5",
    "$",
    "",
    "2. &Столица Франции?",
    "а) #1 Лион",
    "б) #5 Париж",
    "в) #1 Марсель",
    "$",
    "",
    "3. &Сколько дней в неделе?",
    "#1 5",
    "#5 7",
    "$",
    "",
]).encode("cp1251")

# What the student sees and picks: the question, its options, the option chosen.
QUESTIONS = [
    ("Сколько будет 2 + 2?", ["3", "4", "5"], "4"),
    ("Столица Франции?", ["Лион", "Париж", "Марсель"], "Париж"),
    ("Сколько дней в неделе?", ["5", "7"], "5"),
]
NAME = "Иванов Иван"
CLASS = "5А"
RESULTS = ["Ученик Иванов Иван", "5А класс", "Правильных ответов- 66%", "Оценка 3"]


def wait_for(what, find):
    """Polls find() until it gives something other than None."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        try:
            found = find()
        except Exception:  # the tree changes under our feet while windows open and close
            found = None
        if found is not None:
            return found
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.1)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(node):
    return node.getRoleName()


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(node):
    node.queryAction().doAction(0)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def x_window(connection, title):
    """The top-level X window of that title, or None. Qt adds the application's name to the title bar after a
    dash."""
    net_wm_name = connection.intern_atom("_NET_WM_NAME")
    utf8 = connection.intern_atom("UTF8_STRING")

    def find(window):
        try:
            reply = window.get_property(net_wm_name, utf8, 0, 1024)
            children = window.query_tree().children
        except Exception:  # a window may vanish while it is walked
            return None
        name = reply.value.decode("utf-8", "replace") if reply is not None else None
        if name is not None and (name == title or name.startswith(title + " \u2014 ")):
            return window
        for child in children:
            found = find(child)
            if found is not None:
                return found
        return None

    return find(connection.screen().root)


def app_of(process):
    """The accessible application of that process, or None while it has none."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def shown_window(process, title):
    """The accessible window of that title of the process, once it is showing."""
    def find():
        for window in app_of(process) or []:
            if window is not None and window.name == title and showing(window):
                return window
        return None
    return wait_for("the window " + title, find)


def child_of(window, role_name, name):
    """The accessible control of that role and name inside the window, once it is there."""
    return wait_for("%s %r in %s" % (role_name, name, window.name), lambda: next(
        (n for n in descendants(window) if role(n) == role_name and n.name == name), None))


def send_to_manager(connection, window, message, data):
    """Sends the window manager a client message about the window, as a pager or the window's boxes do."""
    event = protocol.event.ClientMessage(window=window, client_type=connection.intern_atom(message),
                                         data=(32, data + [0] * (5 - len(data))))
    connection.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    connection.flush()


def close_window(title):
    """Sends the window the close request that a window manager sends when its close box is pressed."""
    x = xdisplay.Display()
    try:
        window = x_window(x, title)
        if window is None:
            raise AssertionError("no X window titled " + title)
        protocols = x.intern_atom("WM_PROTOCOLS")
        delete = x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        x.sync()  # a round trip: the request has reached the server before the connection closes
    finally:
        x.close()


class StudentTakesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "Тест.txt"), "wb") as f:
            f.write(TEST_FILE)
        self.process = subprocess.Popen([TESTMARK], cwd=self.folder.name, stdin=subprocess.DEVNULL)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()

    def app(self):
        return app_of(self.process)

    def window(self, title):
        return shown_window(self.process, title)

    def child(self, window, role_name, name):
        return child_of(window, role_name, name)

    def test_whole_test_then_results_and_exit_code_zero(self):
        form1 = self.window("Даные об учащемся")
        edits = [n for n in descendants(form1) if role(n) == "text"]
        self.assertEqual([text_of(e) for e in edits], ["Введите фамилию и  имя", "Класс"])
        for edit, typed in zip(edits, [NAME, CLASS]):
            edit.queryEditableText().setTextContents(typed)
        self.assertEqual([text_of(e) for e in edits], [NAME, CLASS])
        press(self.child(form1, "push button", "ОК"))

        form2 = self.window("Form2")
        for question, options, chosen in QUESTIONS:
            group = self.child(form2, "panel", question)
            shown = wait_for("the options of " + question, lambda: [
                n.name for n in descendants(group) if role(n) == "radio button" and showing(n)] or None)
            self.assertEqual(shown, options)
            press(self.child(group, "radio button", chosen))
            press(self.child(form2, "push button", ">>>"))

        form3 = self.window("Результаты тестирования")
        lines = wait_for("the four result lines", lambda: (lambda names: names if names == RESULTS else None)(
            [n.name for n in descendants(form3) if role(n) == "label"]))
        self.assertEqual(lines, RESULTS)

        close_window("Результаты тестирования")
        self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)

    def test_hidden_options_cannot_be_chosen(self):
        """The third question has one option fewer than the second: the group keeps the surplus button hidden,
        and assistive technology must not be able to pick it or disturb the choice with it."""
        form1 = self.window("Даные об учащемся")
        press(self.child(form1, "push button", "ОК"))
        form2 = self.window("Form2")
        for question, options, _ in QUESTIONS:
            correct = options[1]
            group = self.child(form2, "panel", question)
            chosen = self.child(group, "radio button", correct)
            press(chosen)
            wait_for("the choice of " + correct,
                     lambda: True if chosen.getState().contains(pyatspi.STATE_CHECKED) else None)
            hidden = [n for n in group if n is not None and role(n) == "radio button" and not showing(n)]
            if question == QUESTIONS[-1][0]:
                self.assertEqual([n.name for n in hidden], ["Марсель"])
            for node in hidden:
                self.assertFalse(node.getState().contains(pyatspi.STATE_FOCUSABLE), node.name)
                try:
                    actions = node.queryAction()
                except NotImplementedError:
                    continue
                self.assertEqual(actions.nActions, 0, node.name)
                for i in range(actions.nActions):
                    actions.doAction(i)
            press(self.child(form2, "push button", ">>>"))

        # Every question answered right, the last one too: its choice was left alone.
        form3 = self.window("Результаты тестирования")
        lines = wait_for("the result lines", lambda: (lambda names: names if "Label4" not in names else None)(
            [n.name for n in descendants(form3) if role(n) == "label"]))
        self.assertEqual(lines[2:], ["Правильных ответов- 100%", "Оценка 5"])


if __name__ == "__main__":
    TESTMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
