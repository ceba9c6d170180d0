# Temporary (TESTMARK_WINDOWS_LAYERS_ONLY in the top CMakeLists.txt): the layers that build for Windows so
# far, and testmark.exe made of the program's windows alone, without the results journal.
foreach(layer base engine toolkit app)
    add_subdirectory(src/${layer} ${PROJECT_BINARY_DIR}/src/${layer})
endforeach()

add_executable(testmark WIN32 src/main_without_journal.cpp)
target_link_libraries(testmark PRIVATE testmark_app testmark_warnings)
