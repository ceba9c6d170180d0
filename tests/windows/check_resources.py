"""The Windows programs carry the program's icon and a Russian version resource, and the right subsystem;
testmark.exe the event log's message table of the source "testmark", which the package registers.

Reads each .exe back with icoutils (wrestool, icotool), as Explorer would find them.
Usage: check_resources.py VERSION GUI|CONSOLE:PROGRAM.exe ...
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

VERSION = None
PROGRAMS = []
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


def version_strings(data):
    """The StringFileInfo values of a VS_VERSIONINFO resource: {key: value}, both UTF-16 in the file."""
    strings = {}

    def walk(offset, end, depth):
        while offset + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", data, offset)
            if length == 0:
                break
            key_start = offset + 6
            key_end = key_start
            while data[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = data[key_start:key_end].decode("utf-16-le")
            value_start = (key_end + 2 + 3) & ~3
            if depth == 2 and kind == 1:  # a String: its value is text
                raw = data[value_start:value_start + value_length * 2]
                strings[key] = raw.decode("utf-16-le").rstrip("\0")
            elif depth < 2 and key != "VarFileInfo":
                children = value_start + (value_length if depth == -1 else 0)
                walk((children + 3) & ~3, offset + length, depth + 1)
            offset = (offset + length + 3) & ~3

    # The root's value is the binary VS_FIXEDFILEINFO; its children are StringFileInfo and VarFileInfo.
    walk(0, len(data), -1)
    return strings


def subsystem(path):
    with open(path, "rb") as f:
        image = f.read(4096)
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0", path
    return struct.unpack_from("<H", image, pe + 24 + 68)[0]  # the optional header's Subsystem field


class Resources(unittest.TestCase):
    def test_each_program(self):
        descriptions = set()
        for kind, path in PROGRAMS:
            name = os.path.splitext(os.path.basename(path))[0]
            with self.subTest(program=name):
                # GUI programs open no console window; the checker writes to the console it is started from.
                self.assertEqual(subsystem(path), 2 if kind == "GUI" else 3)

                listing = subprocess.run(["wrestool", "--list", path], capture_output=True, text=True,
                                         check=True).stdout
                self.assertIn("--type=14 --name='MAINICON'", listing)  # the group icon Windows shows
                with tempfile.TemporaryDirectory() as work:
                    icon = os.path.join(work, "MAINICON.ico")
                    subprocess.run(["wrestool", "--extract", "--type=14", "--name=MAINICON",
                                    "--output=" + icon, path], check=True)
                    icons = subprocess.run(["icotool", "--list", icon], capture_output=True, text=True,
                                           check=True).stdout.splitlines()
                sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in icons)
                self.assertEqual(sizes, ICON_SIZES)
                self.assertTrue(all("--bit-depth=32" in line for line in icons), icons)

                info = subprocess.run(["wrestool", "--extract", "--raw", "--type=16", path],
                                      capture_output=True, check=True).stdout
                self.assertIn("--type=16 --name=1 --language=1049", listing)  # Russian
                strings = version_strings(info)
                self.assertEqual(strings.get("ProductName"), "testmark")
                self.assertEqual(strings.get("ProductVersion"), VERSION)
                self.assertEqual(strings.get("FileVersion"), VERSION)
                self.assertEqual(strings.get("OriginalFilename"), name + ".exe")
                description = strings.get("FileDescription", "")
                self.assertRegex(description, "^[А-Яа-яЁё ]+$")
                descriptions.add(description)
        self.assertEqual(len(descriptions), len(PROGRAMS), "each program describes itself")

    def test_the_event_logs_message_table(self):
        """Event 1, which the programs write (base/SystemLog_windows.cpp), shows its one string whole."""
        path = next(path for _, path in PROGRAMS if os.path.basename(path) == "testmark.exe")
        table = subprocess.run(["wrestool", "--extract", "--raw", "--type=11", "--name=1", path],
                               capture_output=True, check=True).stdout
        messages = {}
        (blocks,) = struct.unpack_from("<I", table, 0)
        for block in range(blocks):
            low, high, entry = struct.unpack_from("<III", table, 4 + 12 * block)
            for number in range(low, high + 1):
                length, flags = struct.unpack_from("<HH", table, entry)
                text = table[entry + 4:entry + length]
                messages[number] = text.decode("utf-16-le" if flags & 1 else "cp1251").rstrip("\0")
                entry += length
        self.assertEqual({number: text.rstrip("\r\n") for number, text in messages.items()}, {1: "%1"})


if __name__ == "__main__":
    VERSION = sys.argv[1]
    PROGRAMS = [tuple(argument.split(":", 1)) for argument in sys.argv[2:]]
    unittest.main(argv=sys.argv[:1], verbosity=2)
