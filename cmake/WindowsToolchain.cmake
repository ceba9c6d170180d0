# Cross build for 64-bit Windows on Linux: MinGW-w64's compiler (posix threads) and a Qt 6 built for it,
# named by the cache variable TESTMARK_MINGW_QT or the environment variable of the same name (the folder
# that holds bin/Qt6Core.dll and lib/cmake/Qt6). Any Qt for MinGW-w64 serves: its own qt.toolchain.cmake
# finds it, and loads its compiler settings where it keeps them.
#     cmake --preset windows -DTESTMARK_MINGW_QT=/path/to/qt6-mingw
if(NOT TESTMARK_MINGW_QT AND DEFINED ENV{TESTMARK_MINGW_QT})
    set(TESTMARK_MINGW_QT "$ENV{TESTMARK_MINGW_QT}")
endif()
set(testmark_qt_toolchain "${TESTMARK_MINGW_QT}/lib/cmake/Qt6/qt.toolchain.cmake")
if(NOT TESTMARK_MINGW_QT OR NOT EXISTS "${testmark_qt_toolchain}")
    message(FATAL_ERROR "No Qt for MinGW-w64 at \"${TESTMARK_MINGW_QT}\": name the folder that holds its "
        "lib/cmake/Qt6/qt.toolchain.cmake with -DTESTMARK_MINGW_QT=… or the environment variable TESTMARK_MINGW_QT.")
endif()
set(TESTMARK_MINGW_QT "${TESTMARK_MINGW_QT}" CACHE PATH "Qt 6 for MinGW-w64 that the Windows build uses")
# try_compile projects load this file again and must find the same Qt.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESTMARK_MINGW_QT)

# Debian's MinGW-w64 compilers, unless the Qt's own toolchain names others.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
    set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
    set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
endif()
# moc, rcc and uic run on this machine: they come from the host's Qt 6 of the same version.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "The host's Qt 6, whose moc, rcc and uic the cross build runs")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QT_HOST_PATH)

include("${testmark_qt_toolchain}")
