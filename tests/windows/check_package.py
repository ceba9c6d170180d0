"""The MSI and the portable ZIP hold exactly the staged folder: every file the programs load, nothing else.

Reads the MSI back with msitools (msiextract, msiinfo) and the ZIP with Python's zipfile.
Usage: check_package.py STAGE_FOLDER PACKAGE.msi PACKAGE.zip
"""

import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

STAGE = MSI = ZIP = None


def digest(data):
    return hashlib.sha256(data).hexdigest()


def tree(folder):
    """{relative path: SHA-256} of every file below folder."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = digest(f.read())
    return files


def table(name):
    out = subprocess.run(["msiinfo", "export", MSI, name], capture_output=True, check=True).stdout
    return [line.split("\t") for line in out.decode("utf-8").splitlines()[3:]]


class Package(unittest.TestCase):
    def test_msi_holds_the_staged_folder(self):
        with tempfile.TemporaryDirectory() as work:
            subprocess.run(["msiextract", "--directory", work, MSI], check=True, stdout=subprocess.DEVNULL)
            # msiextract lays the files out below the install folder's own name.
            self.assertEqual(tree(os.path.join(work, "testmark")), tree(STAGE))

    def test_zip_holds_the_staged_folder(self):
        with zipfile.ZipFile(ZIP) as archive:
            self.assertTrue(all(name.startswith("testmark/") for name in archive.namelist()))
            files = {info.filename[len("testmark/"):]: digest(archive.read(info)) for info in archive.infolist()
                     if not info.is_dir()}
        self.assertEqual(files, tree(STAGE))

    def test_staged_folder_is_what_the_programs_load(self):
        files = tree(STAGE)
        self.assertIn("qt.conf", files)
        self.assertIn("platforms/qwindows.dll", files)
        self.assertIn("styles/qwindowsvistastyle.dll", files)
        self.assertIn("platforms/qminimal.dll", files)  # testmark-check's
        self.assertFalse([name for name in files if "offscreen" in name or "direct2d" in name or
                          name.startswith("imageformats/") or "Qt6Test" in name], "a Qt part no program loads")

    def test_msi_tables(self):
        names = {row[0]: row[2] for row in table("Shortcut")}
        self.assertEqual(names["TestShortcut"], "testmark|Тестирование")
        self.assertEqual(names["CheckShortcut"], "check|Проверка файла теста")
        # In its prompt the viewer's name waits for the viewer, whose text would come after the next prompt.
        arguments = {row[0]: row[5] for row in table("Shortcut")}
        self.assertIn('doskey testmark-journal=start /wait "" "[INSTALLDIR]testmark-journal.exe" $*',
                      arguments["CheckShortcut"])
        conditions = {row[0]: row[4] for row in table("Component")}
        self.assertEqual(conditions["JournalSetting"], "JOURNAL")
        self.assertEqual(conditions["JournalLocked"], "JOURNAL_LOCKED")
        parents = {row[0]: (row[1], row[2]) for row in table("Directory")}
        self.assertEqual(parents["INSTALLDIR"], ("ProgramFiles64Folder", "testmark"))
        properties = dict(row[:2] for row in table("Property"))
        self.assertEqual(properties["ALLUSERS"], "1")  # per machine
        self.assertIn("JOURNAL", properties["SecureCustomProperties"].split(";"))


if __name__ == "__main__":
    STAGE, MSI, ZIP = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
