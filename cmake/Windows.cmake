# What the Windows build needs besides the sources: the compiler's flags for Windows, and Wine to run its
# programs and tests on this Linux machine.

# GCC for 64-bit Windows assumes the stack aligned to 32 bytes when it spills AVX registers, while Windows
# aligns it to 16 only (GCC bug 54412): an aligned move to the stack then crashes on a real Windows, though
# Wine may hide it. The reader's AVX2 path would hit it. The assembler writes every aligned vector move as
# an unaligned one, which is as fast on aligned data and never faults.
add_compile_options(-Wa,-muse-unaligned-vector-move)
# The optimised build meets GCC 12's false -Wrestrict warnings inside std::string's concatenation (GCC bug
# 105651), which the Linux presets, built without optimisation or without -Werror, never see.
add_compile_options($<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# The C++ runtime's and the threads library's DLLs lie beside the compiler's files.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE testmark_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE testmark_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(testmark_libstdcxx_dir "${testmark_libstdcxx}" DIRECTORY)
get_filename_component(testmark_winpthread_dir "${testmark_winpthread}" DIRECTORY)
get_filename_component(testmark_qt_bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" ABSOLUTE)
set(TESTMARK_WINDOWS_DLL_DIRS ${testmark_qt_bin} ${testmark_libstdcxx_dir} ${testmark_winpthread_dir})

if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
    find_program(TESTMARK_WINE wine)
    if(TESTMARK_WINE)
        # Wine's drive Z: is the root of the Linux file system.
        set(TESTMARK_WINE_PATH "")
        foreach(dir IN LISTS TESTMARK_WINDOWS_DLL_DIRS)
            get_filename_component(dir "${dir}" REALPATH)
            string(APPEND TESTMARK_WINE_PATH "Z:${dir};")
        endforeach()
        set(TESTMARK_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
        configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
    else()
        message(WARNING "No Wine: the Windows programs build, but their tests cannot run here.")
    endif()
endif()
