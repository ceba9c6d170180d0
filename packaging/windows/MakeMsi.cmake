# Build step: testmark-<version>-x64.msi from the staged folder and testmark.wxs, with wixl.
#     cmake -DWORK=folder -DSTAGE=name-in-WORK -DWXS=testmark.wxs -DMSI=out.msi -DWIXL=wixl -DWIXL_HEAT=wixl-heat
#           -DMSIBUILD=msibuild -DPYTHON=python3 -DVERSION=1.0.0 -DUPGRADE_CODE=GUID -P MakeMsi.cmake
# wixl takes only paths relative to where it runs, so it runs in WORK. What wixl cannot express is set in the
# finished database with msibuild afterwards: the tables' code page and the Russian texts (wixl leaves a
# text outside ASCII empty), the components written only when a property is given (it has no Condition),
# when the custom actions run, the files' versions and when an upgrade removes the older package.
cmake_minimum_required(VERSION 3.25)

# The files: a component for each, under INSTALLDIR; 64-bit components, as Program Files is the 64-bit one.
file(GLOB_RECURSE files RELATIVE "${WORK}/${STAGE}" "${WORK}/${STAGE}/*")
# The delivery service's program is the key of the service's own component in the template.
list(FILTER files EXCLUDE REGEX "^testmark-deliver\\.exe$")
list(SORT files)
list(JOIN files "\n" file_list)
file(WRITE "${WORK}/files.txt" "${file_list}\n")
execute_process(COMMAND "${WIXL_HEAT}" -p "" --component-group ProgramFiles --var var.Stage
        --directory-ref INSTALLDIR
    INPUT_FILE "${WORK}/files.txt" OUTPUT_VARIABLE fragment COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "Guid=\"*\">" "Guid=\"*\" Win64=\"yes\">" fragment "${fragment}")
file(WRITE "${WORK}/files.wxs" "${fragment}")
# Each file's row, by its path in the folder: the fragment's and the template's own.
file(READ "${WXS}" template)
string(REGEX MATCHALL "Id=\"[A-Za-z0-9]+\" KeyPath=\"yes\" Source=\"\\$\\(var.Stage\\)/[^\"]+\"" file_rows
    "${fragment}${template}")

file(REMOVE "${MSI}")
get_filename_component(wxs_name "${WXS}" NAME)
execute_process(COMMAND "${WIXL}" -a x64 -D Stage=${STAGE} -o "${MSI}" "${wxs_name}" files.wxs
    WORKING_DIRECTORY "${WORK}" COMMAND_ERROR_IS_FATAL ANY)

function(msi_query query)
    execute_process(COMMAND "${MSIBUILD}" "${MSI}" -q "${query}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE "${MSI}")
        message(FATAL_ERROR "msibuild failed on: ${query}")
    endif()
endfunction()

# Windows-1251 for the Russian texts of the tables.
file(WRITE "${WORK}/_ForceCodepage.idt" "\r\n\r\n1251\t_ForceCodepage\r\n")
execute_process(COMMAND "${MSIBUILD}" "${MSI}" -i "${WORK}/_ForceCodepage.idt" COMMAND_ERROR_IS_FATAL ANY)

# The Start-menu entries: a short name for old tools, the long Russian name that the menu shows.
set(shortcuts
    "TestShortcut|testmark|Тестирование|Тестирование ученика по файлу Тест.txt"
    "CheckShortcut|check|Проверка файла теста|Командная строка с программой проверки testmark-check"
    "ViewerShortcut|journal|Журнал результатов|Результаты тестирования учеников")
foreach(shortcut IN LISTS shortcuts)
    string(REPLACE "|" ";" fields "${shortcut}")
    list(GET fields 0 id)
    list(GET fields 1 short)
    list(GET fields 2 long)
    list(GET fields 3 description)
    msi_query("UPDATE `Shortcut` SET `Name` = '${short}|${long}', `Description` = '${description}' WHERE `Shortcut` = '${id}'")
endforeach()
# The default test folder, in Russian: the folder the package makes and the shortcuts' working folder.
msi_query("UPDATE `Directory` SET `DefaultDir` = 'tests|Тесты' WHERE `Directory` = 'DEFAULTTESTS'")
msi_query("UPDATE `Property` SET `Value` = '%ProgramData%\\testmark\\Тесты' WHERE `Property` = 'TESTFOLDER'")
msi_query("UPDATE `LaunchCondition` SET `Description` = 'Уже установлена более новая версия testmark.' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'")

# A package of the same version replaces the installed one too (a rebuilt package, a repaired PC) rather
# than landing beside it; the older one is still refused.
# (512: the highest version found includes this one; 1: the features' states carry over. A key column, so
# the row is written anew.)
msi_query("DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'")
msi_query("INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${UPGRADE_CODE}}', '${VERSION}', 513, 'WIX_UPGRADE_DETECTED')")

# The drop folder's Russian name and its access list (SDDL; the installer sets it, as the system): the folder
# is the system's; every user (BU) may add a file to it (0x1000a2: add a file, pass through, read its
# attributes), not list it, and a file takes its maker as owner (CO) with full rights over it alone; the
# service's account (LS) and the administrators may do all. Protected (P): nothing of %ProgramData%'s own
# list, which lets every user read, comes down to it.
msi_query("UPDATE `Directory` SET `DefaultDir` = 'drop|Доставка' WHERE `Directory` = 'DROPFOLDER'")
file(WRITE "${WORK}/MsiLockPermissionsEx.idt"
    "MsiLockPermissionsEx\tLockObject\tTable\tSDDL\tCondition\r\n"
    "s72\ts72\ts32\ts0\tS255\r\n"
    "MsiLockPermissionsEx\tMsiLockPermissionsEx\r\n"
    "DropFolderAccess\tDROPFOLDER\tCreateFolder\t"
    "O:SYG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;LS)(A;;0x1000a2;;;BU)(A;OICIIO;FA;;;CO)\t\r\n")
execute_process(COMMAND "${MSIBUILD}" "${MSI}" -i "${WORK}/MsiLockPermissionsEx.idt" COMMAND_ERROR_IS_FATAL ANY)

# The service's Russian names, and its recovery: started again 5 s after a first and a second failure, a
# minute after any later one; the count starts anew after a day without one (the events: 1 install, 4
# reinstall). MsiConfigureServices, after the service is installed, sets it.
msi_query("UPDATE `ServiceInstall` SET `DisplayName` = 'testmark: доставка результатов в журнал', `Description` = 'Отправляет на сервер журнала результаты, которые программы учеников оставили в папке %ProgramData%\\testmark\\Доставка.' WHERE `ServiceInstall` = 'DeliveryService'")
file(WRITE "${WORK}/MsiServiceConfigFailureActions.idt"
    "MsiServiceConfigFailureActions\tName\tEvent\tResetPeriod\tRebootMessage\tCommand\tActions\tDelayActions\tComponent_\r\n"
    "s72\ts255\ti2\tI4\tL255\tL255\tS255\tS255\ts72\r\n"
    "MsiServiceConfigFailureActions\tMsiServiceConfigFailureActions\r\n"
    "DeliveryRestart\ttestmark-deliver\t5\t86400\t\t\t1[~]1[~]1\t5000[~]5000[~]60000\tDeliveryService\r\n")
execute_process(COMMAND "${MSIBUILD}" "${MSI}" -i "${WORK}/MsiServiceConfigFailureActions.idt"
    COMMAND_ERROR_IS_FATAL ANY)
msi_query("INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('MsiConfigureServices', 'VersionMsi >= \"5.00\"', 5850)")

# The machine's journal setting is written only when given.
msi_query("UPDATE `Component` SET `Condition` = 'JOURNAL' WHERE `Component` = 'JournalSetting'")
msi_query("UPDATE `Component` SET `Condition` = 'JOURNAL_LOCKED' WHERE `Component` = 'JournalLocked'")
# The setting found on the PC becomes the property at once, right after the search that finds it (51: set a
# property, immediately; wixl makes it deferred and runs it at the end).
msi_query("UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'KeepJournal' OR `Action` = 'KeepJournalLocked'")
msi_query("UPDATE `InstallExecuteSequence` SET `Sequence` = 51 WHERE `Action` = 'KeepJournal'")
msi_query("UPDATE `InstallExecuteSequence` SET `Sequence` = 52 WHERE `Action` = 'KeepJournalLocked'")
# The public properties pass from msiexec's command line to the installation running as the system.
msi_query("UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;JOURNAL;JOURNAL_LOCKED;TESTFOLDER' WHERE `Property` = 'SecureCustomProperties'")

# The version of every program and DLL that carries one. Windows Installer keeps a versioned file on disk over
# an unversioned one in the package, so without these an upgrade could leave the older programs in place.
# A versioned file is compared by its version, never by a hash.
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/file_versions.py" "${WORK}/${STAGE}"
    OUTPUT_VARIABLE versions COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" versions "${versions}")
foreach(line IN LISTS versions)
    if(line STREQUAL "")
        continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 path)
    list(GET fields 1 version)
    set(id "")
    foreach(row IN LISTS file_rows)
        if(row MATCHES "^Id=\"([A-Za-z0-9]+)\" KeyPath=\"yes\" Source=\"\\$\\(var.Stage\\)/(.+)\"$"
                AND CMAKE_MATCH_2 STREQUAL path)
            set(id ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(id STREQUAL "")
        file(REMOVE "${MSI}")
        message(FATAL_ERROR "no row of the File table for ${path}")
    endif()
    msi_query("UPDATE `File` SET `Version` = '${version}' WHERE `File` = '${id}'")
    msi_query("DELETE FROM `MsiFileHash` WHERE `File_` = '${id}'")
endforeach()

# The older package goes before any of the new files are put in (as right after InstallValidate, 1400), not
# after the new one is installed: its removal then takes nothing that this package brings, and a file of the
# same version is installed afresh.
msi_query("UPDATE `InstallExecuteSequence` SET `Sequence` = 1401 WHERE `Action` = 'RemoveExistingProducts'")
