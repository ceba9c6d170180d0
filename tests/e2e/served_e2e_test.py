"""A student takes a served lesson with the real testmark executable: the teacher's testmark-journal publishes
the test and opens the lesson on a real PostgreSQL server, the PC's settings say source=server, no test file
lies in the folder, and the windows show the questions and the server's result.

Started by run_e2e.sh, which provides the X display, the D-Bus session and the accessibility bus.
Usage: served_e2e_test.py TESTMARK_EXECUTABLE, with TESTMARK_JOURNAL_PROGRAM (testmark-journal),
TESTMARK_BROKER (tests/postgres/broker.py) and TESTMARK_SETUP_SQL in the environment.
"""

import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import e2e_test
from e2e_test import QUESTIONS, NAME, CLASS, RESULTS, TEST_FILE, WAIT_SECONDS
from e2e_test import descendants, role, text_of, press, shown_window, child_of, wait_for, close_window

TESTMARK = None


class Broker:
    """The suite's PostgreSQL broker: one private server, driven over its line protocol."""

    def __init__(self, state):
        self.state = state
        subprocess.run([sys.executable, os.environ["TESTMARK_BROKER"], "start", state], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(state, "port")) as port_file:
            port = int(port_file.readline())
        self.connection = socket.create_connection(("127.0.0.1", port))
        self.lines = self.connection.makefile("r", encoding="utf-8")
        self.id = None
        started = self.ask({"op": "start"})
        self.id = started["id"]
        self.port = started["port"]

    def ask(self, request):
        if self.id is not None:
            request["id"] = self.id
        self.connection.sendall((json.dumps(request) + "\n").encode())
        answer = json.loads(self.lines.readline())
        if not answer.get("ok"):
            raise AssertionError("the broker refused %r: %s" % (request, answer.get("error")))
        return answer

    def close(self):
        self.connection.close()
        subprocess.run([sys.executable, os.environ["TESTMARK_BROKER"], "stop", self.state],
                       stdout=subprocess.DEVNULL)


class StudentTakesServedLesson(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.broker = Broker(os.path.join(root, "broker"))
        self.broker.ask({"op": "psql", "sql": "CREATE DATABASE testmark"})
        self.broker.ask({"op": "psql", "file": os.environ["TESTMARK_SETUP_SQL"], "database": "testmark"})
        server = "127.0.0.1:%d/testmark" % self.broker.port

        # The teacher publishes the file and opens a lesson for the whole school.
        teacher = os.path.join(root, "teacher")
        os.makedirs(teacher)
        with open(os.path.join(teacher, "Тест.txt"), "wb") as f:
            f.write(TEST_FILE)
        journal = [os.environ["TESTMARK_JOURNAL_PROGRAM"], "--journal", "postgresql://testmark_teacher@" + server]
        for arguments in (["--publish", "Тест.txt", "--title", "Урок"], ["--open", "Урок"]):
            subprocess.run(journal + arguments, cwd=teacher, check=True, stdout=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL, timeout=WAIT_SECONDS)

        # The class PC: its settings take the test from the server; its folder holds no test file.
        home = os.path.join(root, "home")
        settings = os.path.join(home, ".config", "testmark")
        os.makedirs(settings)
        with open(os.path.join(settings, "testmark.conf"), "w") as f:
            f.write("[journal]\nurl=postgresql://testmark_pc@%s\n\n[test]\nsource=server\n" % server)
        self.pc = os.path.join(root, "pc")
        os.makedirs(self.pc)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        environment.pop("TESTMARK_JOURNAL", None)
        self.process = subprocess.Popen([TESTMARK], cwd=self.pc, stdin=subprocess.DEVNULL, env=environment)

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.broker.close()
        self.folder.cleanup()

    def test_the_lesson_from_the_server_then_its_result(self):
        form1 = shown_window(self.process, "Даные об учащемся")
        edits = [n for n in descendants(form1) if role(n) == "text"]
        for edit, typed in zip(edits, [NAME, CLASS]):
            edit.queryEditableText().setTextContents(typed)
        self.assertEqual([text_of(e) for e in edits], [NAME, CLASS])
        press(child_of(form1, "push button", "ОК"))

        form2 = shown_window(self.process, "Form2")
        for question, options, chosen in QUESTIONS:
            group = child_of(form2, "panel", question)
            shown = wait_for("the options of " + question, lambda: [
                n.name for n in descendants(group) if role(n) == "radio button" and e2e_test.showing(n)] or None)
            self.assertEqual(shown, options)
            press(child_of(group, "radio button", chosen))
            press(child_of(form2, "push button", ">>>"))

        form3 = shown_window(self.process, "Результаты тестирования")
        lines = wait_for("the four result lines", lambda: (lambda names: names if names == RESULTS else None)(
            [n.name for n in descendants(form3) if role(n) == "label"]))
        self.assertEqual(lines, RESULTS)
        self.assertEqual(os.listdir(self.pc), [], "nothing written in the test folder")

        close_window("Результаты тестирования")
        self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)

        finished = self.broker.ask({"op": "psql", "database": "testmark",
                                    "sql": "SELECT student || '|' || class || '|' || percent || '|' || mark "
                                           "FROM served_attempts WHERE finished_at IS NOT NULL"})
        self.assertEqual(finished["output"].strip(), "%s|%s|66|3" % (NAME, CLASS))


if __name__ == "__main__":
    TESTMARK = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
