# The Debian package for the class PCs: `cpack -G DEB` in a build folder makes testmark_<version>_amd64.deb.
# It holds whatever the install() rules install (programs, menu entry, icons, metainfo and all that is added
# later), below /usr, with its dependencies computed from the programs by dpkg-shlibdeps.

set(CPACK_PACKAGE_NAME testmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "testmark maintainers")
set(CPACK_PACKAGE_CONTACT "testmark maintainers <maintainers@users.noreply.c-seed-17fc1b6a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple-choice test for a school student")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # name_version_architecture.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by dpkg-shlibdeps: the font the windows name for their Windows font, and the Qt SQL drivers the
# results journal loads as plugins (its spool and "sqlite:" journals, and PostgreSQL journals).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libqt6sql6-sqlite, libqt6sql6-psql, adduser")
# The delivery service: its account, its drop folder and its unit, made and enabled by the maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/prerm ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt's own dialogs in Russian; without it they keep Qt's English words.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# The extended description; dpkg's first line is the summary above.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The program asks for a student's name and class, shows the questions of a\n"
    "test one at a time with their options, and ends with the per cent of correct\n"
    "answers, a school mark from 2 to 5 and a pie chart. The test is a text file\n"
    "«Тест.txt» in Russian (Windows-1251) in the folder the program starts in.\n"
    "All texts the student sees are Russian. testmark-check explains a test file\n"
    "to its author before the lesson.")

# What Debian asks of every package besides the program: its changelog (compressed here) and its copyright
# statement, installed by cmake/Install.cmake.
set(TESTMARK_PACKAGE_DOC ${PROJECT_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${TESTMARK_PACKAGE_DOC})
add_custom_command(OUTPUT ${TESTMARK_PACKAGE_DOC}/changelog.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${TESTMARK_PACKAGE_DOC}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the package's changelog")
add_custom_target(testmark-package-doc ALL DEPENDS ${TESTMARK_PACKAGE_DOC}/changelog.gz)

include(CPack)
