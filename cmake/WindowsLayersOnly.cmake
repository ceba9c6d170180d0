# Temporary (TESTMARK_WINDOWS_LAYERS_ONLY in the top CMakeLists.txt): the layers that build for Windows so
# far, testmark.exe made of the program's windows alone, without the results journal, and testmark-check.exe.
# The journal, the start-up layer around it and the viewer stay out until the journal's system calls have
# their Windows halves.
foreach(layer base engine toolkit app checker)
    add_subdirectory(src/${layer} ${PROJECT_BINARY_DIR}/src/${layer})
endforeach()

add_executable(testmark WIN32 src/main_without_journal.cpp)
target_link_libraries(testmark PRIVATE testmark_app testmark_warnings)
