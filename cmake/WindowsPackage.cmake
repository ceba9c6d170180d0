# The Windows programs as a Windows user meets them: each with the program's icon and a version resource,
# the GUI programs without a console window and the checker a console program.

enable_language(RC)

find_program(TESTMARK_CONVERT convert REQUIRED)
find_program(TESTMARK_ICOTOOL icotool REQUIRED)

# The icon exists once, as the program's own XPM; MAINICON.ico is made from it at build time.
set(testmark_xpm ${PROJECT_SOURCE_DIR}/src/app/MAINICON.xpm)
set(TESTMARK_ICO ${PROJECT_BINARY_DIR}/windows/MAINICON.ico)
add_custom_command(OUTPUT ${TESTMARK_ICO}
    COMMAND ${CMAKE_COMMAND} -DXPM=${testmark_xpm} -DICO=${TESTMARK_ICO} -DWORK=${PROJECT_BINARY_DIR}/windows/icon
        -DCONVERT=${TESTMARK_CONVERT} -DICOTOOL=${TESTMARK_ICOTOOL}
        -P ${PROJECT_SOURCE_DIR}/packaging/windows/MakeIcon.cmake
    DEPENDS ${testmark_xpm} ${PROJECT_SOURCE_DIR}/packaging/windows/MakeIcon.cmake
    COMMENT "Making the Windows icon MAINICON.ico from MAINICON.xpm")
add_custom_target(testmark-windows-icon DEPENDS ${TESTMARK_ICO})

# The version resource counts four numbers; the project names two or three.
set(TESTMARK_RC_VERSION ${PROJECT_VERSION_MAJOR})
foreach(part MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
        string(APPEND TESTMARK_RC_VERSION ",0")
    else()
        string(APPEND TESTMARK_RC_VERSION ",${PROJECT_VERSION_${part}}")
    endif()
endforeach()

# testmark_windows_resources(TARGET DESCRIPTION): the icon and version resource of one program.
function(testmark_windows_resources target description)
    set(TESTMARK_RC_NAME ${target})
    set(TESTMARK_RC_DESCRIPTION "${description}")
    set(rc ${PROJECT_BINARY_DIR}/windows/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${TESTMARK_ICO})
    add_dependencies(${target} testmark-windows-icon)
endfunction()

# The programs the Windows build holds.
testmark_windows_resources(testmark "Тестирование ученика")
set_target_properties(testmark PROPERTIES WIN32_EXECUTABLE TRUE)
testmark_windows_resources(testmark-check "Проверка файла теста")
set_target_properties(testmark-check PROPERTIES WIN32_EXECUTABLE FALSE)
testmark_windows_resources(testmark-journal "Журнал результатов тестирования")
set_target_properties(testmark-journal PROPERTIES WIN32_EXECUTABLE TRUE)
# The drop folder's delivery service, which the MSI installs as a Windows service; a console program, as
# one run by hand for a look at what it does.
testmark_windows_resources(testmark-deliver "Доставка результатов в журнал")
set_target_properties(testmark-deliver PROPERTIES WIN32_EXECUTABLE FALSE)
set(TESTMARK_WINDOWS_PROGRAMS testmark testmark-check testmark-journal testmark-deliver)

# The message table of the event log's source "testmark" (base/SystemLog_windows.cpp), in testmark.exe,
# which the package registers as the source's message file: without one the log shows each line behind a
# note that the description of the event cannot be found.
string(REGEX REPLACE "windres([^/]*)$" "windmc\\1" testmark_windmc_guess "${CMAKE_RC_COMPILER}")
find_program(TESTMARK_WINDMC NAMES ${testmark_windmc_guess} x86_64-w64-mingw32-windmc windmc REQUIRED)
set(testmark_messages_dir ${PROJECT_BINARY_DIR}/windows/messages)
add_custom_command(OUTPUT ${testmark_messages_dir}/messages.rc ${testmark_messages_dir}/MSG00419.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${testmark_messages_dir}
    COMMAND ${TESTMARK_WINDMC} -r ${testmark_messages_dir} -h ${testmark_messages_dir}
        ${PROJECT_SOURCE_DIR}/packaging/windows/messages.mc
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/messages.mc
    COMMENT "Making the event log's message table"
    VERBATIM)
add_custom_target(testmark-event-messages
    DEPENDS ${testmark_messages_dir}/messages.rc ${testmark_messages_dir}/MSG00419.bin)
target_sources(testmark PRIVATE ${testmark_messages_dir}/messages.rc)
set_source_files_properties(${testmark_messages_dir}/messages.rc TARGET_DIRECTORY testmark PROPERTIES GENERATED TRUE
    OBJECT_DEPENDS ${testmark_messages_dir}/MSG00419.bin)
# windres looks for the table's binary file in the include folders.
target_include_directories(testmark PRIVATE ${testmark_messages_dir})
add_dependencies(testmark testmark-event-messages)

# The folder that lies in Program Files\testmark, made afresh from the programs: what both the MSI and the
# portable ZIP hold. The plugins are those the programs load: the windows platform, the minimal one on
# which testmark-check fills the test window it never shows (with the system's fonts: MeasuringPlatform),
# the style of Windows 10 and 11, and the journal's SQL drivers (SQLite for its spool and sqlite: journals,
# PostgreSQL for the school's server).
# Print support needs no plugin on Windows.
find_program(TESTMARK_WIXL wixl REQUIRED)
find_program(TESTMARK_WIXL_HEAT wixl-heat REQUIRED)
find_program(TESTMARK_MSIBUILD msibuild REQUIRED)
find_program(TESTMARK_ZIP zip REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_filename_component(testmark_qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}" ABSOLUTE)
set(testmark_plugins platforms/qwindows.dll platforms/qminimal.dll styles/qwindowsvistastyle.dll
    sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll)
# Qt's own dialogs in Russian: the host's translations of the same Qt version, where the program looks
# beside itself.
set(TESTMARK_QTBASE_RU ${QT_HOST_PATH}/share/qt6/translations/qtbase_ru.qm CACHE FILEPATH
    "Qt's Russian texts that the Windows package carries (package qt6-translations-l10n)")
# This Qt for MinGW has none of its own; without it the Windows programs would show Qt's English words.
if(NOT EXISTS ${TESTMARK_QTBASE_RU})
    message(FATAL_ERROR "No ${TESTMARK_QTBASE_RU}: the Windows package needs Qt's Russian texts "
        "(apt-get install qt6-translations-l10n, or -DTESTMARK_QTBASE_RU=…/qtbase_ru.qm)")
endif()
set(testmark_translations ${TESTMARK_QTBASE_RU})

# The administrative template for Group Policy, with its Russian and English texts.
file(GLOB_RECURSE testmark_policy_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/policies/*)

set(TESTMARK_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
set(TESTMARK_STAGE ${TESTMARK_PACKAGE_DIR}/testmark)
set(testmark_stage_stamp ${TESTMARK_PACKAGE_DIR}/stage.stamp)
# The lists go to the script joined with "|", as a custom command would split them into arguments.
set(testmark_program_files)
foreach(program IN LISTS TESTMARK_WINDOWS_PROGRAMS)
    list(APPEND testmark_program_files $<TARGET_FILE:${program}>)
endforeach()
foreach(list testmark_program_files testmark_plugins TESTMARK_WINDOWS_DLL_DIRS testmark_translations)
    string(REPLACE ";" "|" ${list}_joined "${${list}}")
endforeach()
add_custom_command(OUTPUT ${testmark_stage_stamp}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${TESTMARK_STAGE} -DPROGRAMS=${testmark_program_files_joined}
        -DQT_PLUGINS=${testmark_qt_plugins} -DPLUGINS=${testmark_plugins_joined}
        -DDLL_DIRS=${TESTMARK_WINDOWS_DLL_DIRS_joined} -DOBJDUMP=${CMAKE_OBJDUMP} -DSTRIP=${CMAKE_STRIP}
        -DQT_CONF=${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf -DTRANSLATIONS=${testmark_translations_joined}
        -DPOLICIES=${PROJECT_SOURCE_DIR}/packaging/windows/policies
        -P ${PROJECT_SOURCE_DIR}/packaging/windows/Stage.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${testmark_stage_stamp}
    DEPENDS ${TESTMARK_WINDOWS_PROGRAMS} ${PROJECT_SOURCE_DIR}/packaging/windows/Stage.cmake
        ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf ${testmark_policy_files}
    COMMENT "Putting together the folder the Windows package installs"
    VERBATIM)
# The folder alone, for the tests that run a program as the package installs it, its DLLs beside it.
add_custom_target(windows-stage DEPENDS ${testmark_stage_stamp})

# The MSI: msiexec /i testmark-<version>-x64.msi /qn [JOURNAL=…] [JOURNAL_LOCKED=1] [TESTFOLDER=…]
# Its version has three numbers, as Windows Installer compares only those.
set(TESTMARK_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
if(PROJECT_VERSION_PATCH STREQUAL "")
    string(APPEND TESTMARK_MSI_VERSION .0)
else()
    string(APPEND TESTMARK_MSI_VERSION .${PROJECT_VERSION_PATCH})
endif()
# The package's identity across versions: never changes, so that each version replaces the one before.
set(TESTMARK_UPGRADE_CODE 592A48A4-46E2-456B-9F77-1C6EB006A259)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/testmark.wxs.in ${TESTMARK_PACKAGE_DIR}/testmark.wxs @ONLY)
set(TESTMARK_MSI ${PROJECT_BINARY_DIR}/testmark-${PROJECT_VERSION}-x64.msi)
add_custom_command(OUTPUT ${TESTMARK_MSI}
    COMMAND ${CMAKE_COMMAND} -E copy ${TESTMARK_ICO} ${TESTMARK_PACKAGE_DIR}/MAINICON.ico
    COMMAND ${CMAKE_COMMAND} -DWORK=${TESTMARK_PACKAGE_DIR} -DSTAGE=testmark -DWXS=${TESTMARK_PACKAGE_DIR}/testmark.wxs
        -DMSI=${TESTMARK_MSI} -DWIXL=${TESTMARK_WIXL} -DWIXL_HEAT=${TESTMARK_WIXL_HEAT} -DMSIBUILD=${TESTMARK_MSIBUILD}
        -DPYTHON=${Python3_EXECUTABLE} -DVERSION=${TESTMARK_MSI_VERSION} -DUPGRADE_CODE=${TESTMARK_UPGRADE_CODE} -P ${PROJECT_SOURCE_DIR}/packaging/windows/MakeMsi.cmake
    DEPENDS ${testmark_stage_stamp} ${TESTMARK_ICO} ${TESTMARK_PACKAGE_DIR}/testmark.wxs
        ${PROJECT_SOURCE_DIR}/packaging/windows/MakeMsi.cmake ${PROJECT_SOURCE_DIR}/packaging/windows/file_versions.py
    COMMENT "Making testmark-${PROJECT_VERSION}-x64.msi with wixl"
    VERBATIM)
add_custom_target(msi ALL DEPENDS ${TESTMARK_MSI})
add_dependencies(msi windows-stage)

# The portable ZIP: the same folder, to run from a USB stick or a network share.
set(TESTMARK_PORTABLE_ZIP ${PROJECT_BINARY_DIR}/testmark-${PROJECT_VERSION}-x64-portable.zip)
add_custom_command(OUTPUT ${TESTMARK_PORTABLE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TESTMARK_PORTABLE_ZIP}
    COMMAND ${TESTMARK_ZIP} -q -r -X -9 ${TESTMARK_PORTABLE_ZIP} testmark
    WORKING_DIRECTORY ${TESTMARK_PACKAGE_DIR}
    DEPENDS ${testmark_stage_stamp}
    COMMENT "Making testmark-${PROJECT_VERSION}-x64-portable.zip"
    VERBATIM)
add_custom_target(portable-zip ALL DEPENDS ${TESTMARK_PORTABLE_ZIP})
add_dependencies(portable-zip windows-stage)
