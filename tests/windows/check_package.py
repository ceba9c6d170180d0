"""The MSI and the portable ZIP hold exactly the staged folder: every file the programs load, nothing else.

Reads the MSI back with msitools (msiextract, msiinfo) and the ZIP with Python's zipfile.
Usage: check_package.py STAGE_FOLDER PACKAGE.msi PACKAGE.zip
"""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "windows"))
import file_versions  # noqa: E402  (the reader of the build step, beside the package's sources)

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
        self.assertIn("translations/qtbase_ru.qm", files)  # Qt's own words in Russian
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
        # cmd refuses a \\server\share working folder: the prompt goes to the tests' folder by pushd.
        self.assertTrue(arguments["CheckShortcut"].startswith('/k pushd "[TESTFOLDER]" & '), arguments["CheckShortcut"])
        folders = {row[0]: row[11] for row in table("Shortcut")}
        self.assertEqual(folders["CheckShortcut"], "INSTALLDIR")
        conditions = {row[0]: row[4] for row in table("Component")}
        self.assertEqual(conditions["JournalSetting"], "JOURNAL")
        self.assertEqual(conditions["JournalLocked"], "JOURNAL_LOCKED")
        parents = {row[0]: (row[1], row[2]) for row in table("Directory")}
        self.assertEqual(parents["INSTALLDIR"], ("ProgramFiles64Folder", "testmark"))
        # The PC's test folder, which the package makes and the shortcuts start in.
        self.assertEqual(parents["DEFAULTTESTS"], ("DATADIR", "tests|Тесты"))
        self.assertEqual(parents["DATADIR"], ("CommonAppDataFolder", "testmark"))
        self.assertIn(["DEFAULTTESTS", "DefaultTestFolder"], [row[:2] for row in table("CreateFolder")])
        properties = dict(row[:2] for row in table("Property"))
        self.assertEqual(properties["ALLUSERS"], "1")  # per machine
        self.assertIn("JOURNAL", properties["SecureCustomProperties"].split(";"))
        self.assertEqual(properties["TESTFOLDER"], "%ProgramData%\\testmark\\Тесты")

    def test_an_upgrade_replaces_every_file(self):
        # Windows Installer keeps a versioned file on disk over an unversioned one in the package: every program
        # and DLL that carries a version resource has that version in the File table, and no hash.
        versions = []
        for root, _, names in os.walk(STAGE):
            for name in names:
                with open(os.path.join(root, name), "rb") as f:
                    versions.append((name, file_versions.version(f.read()) or ""))
        self.assertTrue(all(version for name, version in versions if name.endswith((".exe", "Qt6Core.dll"))),
                        f"the programs carry no version: {versions}")
        rows = table("File")
        self.assertEqual(sorted((row[2], row[4]) for row in rows), sorted(versions))
        hashed = {row[0] for row in table("MsiFileHash")}
        self.assertEqual(hashed, {row[0] for row in rows if not row[4]})
        # The older package is removed before any file goes in, not after the new one is installed.
        sequence = {row[0]: int(row[2]) for row in table("InstallExecuteSequence")}
        self.assertLess(sequence["InstallValidate"], sequence["RemoveExistingProducts"])
        self.assertLess(sequence["RemoveExistingProducts"], sequence["InstallInitialize"])
        # Any older version and this one itself are replaced (513: up to and including this version); a newer
        # one is refused.
        properties = dict(row[:2] for row in table("Property"))
        upgrade = {row[6]: row[1:5] for row in table("Upgrade")}
        self.assertEqual(upgrade["WIX_UPGRADE_DETECTED"], ["", properties["ProductVersion"], "", "513"])
        self.assertEqual(upgrade["WIX_DOWNGRADE_DETECTED"][0], properties["ProductVersion"])

    def test_delivery_service_delivers_from_the_machines_drop_folder(self):
        # The service's program is the key file of the service's component, and the service runs it as a
        # service, as the local service account, at every boot.
        files = {row[0]: row[1:] for row in table("File")}
        components = {row[0]: row[1:] for row in table("Component")}
        (service,) = table("ServiceInstall")
        name, component, account, arguments = service[1], service[11], service[8], service[10]
        self.assertEqual(name, "testmark-deliver")
        self.assertEqual(files[components[component][4]][1].split("|")[-1], "testmark-deliver.exe")
        self.assertEqual(account, "NT AUTHORITY\\LocalService")
        self.assertEqual(arguments, "--service")
        self.assertEqual((int(service[3]), int(service[4])), (0x10, 2))  # its own process, started automatically
        self.assertTrue(service[2] and service[12], "the service's Russian names")
        # Started when installed, stopped before an upgrade or a removal takes its program, removed with the package.
        (control,) = table("ServiceControl")
        self.assertEqual((control[1], control[5]), (name, component))
        self.assertEqual(int(control[2]), 0x01 | 0x02 | 0x20 | 0x80)
        # Started again after a failure, which Windows Installer 5 sets after installing the service.
        (recovery,) = table("MsiServiceConfigFailureActions")
        self.assertEqual((recovery[1], recovery[8]), (name, component))
        self.assertEqual(recovery[6].split("[~]"), ["1", "1", "1"])  # SC_ACTION_RESTART each time
        sequence = {row[0]: int(row[2]) for row in table("InstallExecuteSequence")}
        self.assertLess(sequence["InstallServices"], sequence["MsiConfigureServices"])
        self.assertLess(sequence["MsiConfigureServices"], sequence["StartServices"])

        # The drop folder where the programs leave attempts, made by the package with its own access list.
        parents = {row[0]: (row[1], row[2]) for row in table("Directory")}
        self.assertEqual(parents["DROPFOLDER"], ("DATADIR", "drop|Доставка"))
        self.assertIn("DROPFOLDER", [row[0] for row in table("CreateFolder")])
        (lock,) = table("MsiLockPermissionsEx")
        self.assertEqual(lock[1:3], ["DROPFOLDER", "CreateFolder"])
        sddl = lock[3]
        self.assertTrue(sddl.startswith("O:SYG:SYD:P"), "protected: nothing of %ProgramData%'s list comes down")
        entries = re.findall(r"\(([^)]*)\)", sddl)
        granted = {entry.split(";")[5]: entry.split(";") for entry in entries}
        self.assertEqual(set(granted), {"SY", "BA", "LS", "BU", "CO"})
        self.assertTrue(all(entry[0] == "A" for entry in granted.values()), "allowed entries only")
        # Every user may add a file and pass through, but neither list the folder nor read, change or remove
        # another's file: nothing of theirs comes down to the files, and a file's maker alone has rights over it.
        users = int(granted["BU"][2], 16)
        self.assertEqual(granted["BU"][1], "")
        self.assertEqual(users & 0x2, 0x2)  # FILE_ADD_FILE
        self.assertEqual(users & ~(0x2 | 0x20 | 0x80 | 0x100000), 0, hex(users))
        self.assertEqual(granted["CO"][1:3], ["OICIIO", "FA"])
        for account in ("SY", "BA", "LS"):
            self.assertEqual(granted[account][1:3], ["OICI", "FA"], account)

    def test_policy_template_writes_what_the_programs_read(self):
        # Group Policy's values, where the journal and the start-up read them: HKEY_LOCAL_MACHINE (class
        # Machine) below SOFTWARE\Policies\testmark.
        ns = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
        admx = ElementTree.parse(os.path.join(STAGE, "policies", "testmark.admx")).getroot()
        written = set()
        for policy in admx.iterfind("p:policies/p:policy", ns):
            self.assertEqual(policy.get("class"), "Machine", policy.get("name"))
            names = [policy.get("valueName")] + [e.get("valueName") for e in policy.iterfind("p:elements/*", ns)]
            written |= {(policy.get("key"), name) for name in names if name}
        self.assertEqual(written, {("SOFTWARE\\Policies\\testmark\\journal", "url"),
                                   ("SOFTWARE\\Policies\\testmark\\journal", "locked"),
                                   ("SOFTWARE\\Policies\\testmark", "testfolder")})
        locked = admx.find("p:policies/p:policy[@name='JournalLocked']", ns)
        self.assertEqual(locked.find("p:enabledValue/p:string", ns).text, "true")  # what the lock takes for yes
        # Every text the template names is in both languages, and every box of a presentation is an element.
        source = ElementTree.tostring(admx, encoding="unicode")
        strings = set(re.findall(r"\$\(string\.(\w+)\)", source))
        presentations = set(re.findall(r"\$\(presentation\.(\w+)\)", source))
        elements = {e.get("id") for e in admx.iterfind("p:policies/p:policy/p:elements/*", ns)}
        for language in ("ru-RU", "en-US"):
            adml = ElementTree.parse(os.path.join(STAGE, "policies", language, "testmark.adml")).getroot()
            table_ = adml.find("p:resources/p:stringTable", ns)
            self.assertEqual({s.get("id") for s in table_}, strings, language)
            shown = adml.find("p:resources/p:presentationTable", ns)
            self.assertEqual({p.get("id") for p in shown}, presentations, language)
            self.assertEqual({box.get("refId") for box in shown.iter() if box.get("refId")}, elements, language)
        russian = ElementTree.parse(os.path.join(STAGE, "policies", "ru-RU", "testmark.adml")).getroot()
        self.assertEqual(russian.find("p:resources/p:stringTable/p:string[@id='Journal']", ns).text,
                         "Журнал результатов")


if __name__ == "__main__":
    STAGE, MSI, ZIP = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
