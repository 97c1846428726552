# Cross-building the Windows program on Linux with mingw-w64 (Debian's -posix
# compilers: std::thread and friends on winpthreads). Tests run under Wine, through
# tools/wine-emulator.sh, which ctest uses as the emulator of every .exe.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORVALINE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVALINE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVALINE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVALINE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVALINE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable that needs no runtime DLL: libgcc, libstdc++ and winpthreads inside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every test .exe runs under Wine; with no prefix of a test run, the wrapper boots one
# of its own in the build tree.
get_filename_component(MORVALINE_TOOLS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tools" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${MORVALINE_TOOLS_DIR}/wine-emulator.sh;--fallback-prefix;${CMAKE_BINARY_DIR}/wine-prefix")
