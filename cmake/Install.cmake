# Everything that `cmake --install` and the Debian package put on a PC, in one place: the three programs and
# the journal's delivery service, their manual pages, menu entries and icons, the metainfo, the server's setup script and the package's documents. The
# generated files come from desktop/ and Packaging.cmake, which are processed before this file.

install(TARGETS testmark testmark-check testmark-journal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The journal's delivery service: sends what the users' programs left in the machine's drop folder. The
# package's maintainer scripts make its account and folder and enable the unit.
install(TARGETS testmark-deliver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Its unit names the program where this installation puts it (/usr/bin from the package, /usr/local/bin after
# `cmake --install --prefix /usr/local`), a prefix known only when installing; written straight into the
# installed tree, since two installations at once (the package's and a test's) would share a file of the build.
install(CODE "
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/testmark-deliver.service\")
    set(TESTMARK_DELIVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/testmark-deliver\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/testmark-deliver.service.in\" \"\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")

# The menu entries "Тестирование ученика" and "Журнал результатов"; the second shares the first's icon.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/testmark.desktop ${PROJECT_SOURCE_DIR}/desktop/testmark-journal.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TESTMARK_ICON_DIR}/scalable/testmark.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TESTMARK_ICON_SIZES)
    install(FILES ${TESTMARK_ICON_DIR}/${size}x${size}/testmark.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${TESTMARK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The programs' manual pages, made from their --help by man/.
install(FILES ${TESTMARK_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What an administrator runs on the school's PostgreSQL server for the results journal.
install(FILES ${PROJECT_SOURCE_DIR}/share/testmark/postgresql-setup.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/testmark)

# What Debian asks of every package besides the programs: its changelog and its copyright statement.
install(FILES ${TESTMARK_PACKAGE_DOC}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/testmark)
