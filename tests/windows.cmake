# The tests of the Windows build: GoogleTest cross-built from its sources (Debian's
# googletest package), every .exe run under Wine as ctest's emulator
# (tools/wine-emulator.sh). Included by cmake/windows.cmake.

set(MORVALINE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources, built for the target")
if(NOT EXISTS "${MORVALINE_GTEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest's sources are not in ${MORVALINE_GTEST_SOURCE}; "
                      "on Debian install the package googletest, or set MORVALINE_GTEST_SOURCE.")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${MORVALINE_GTEST_SOURCE}" googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)
# The cases are listed when ctest runs, under Wine: the build itself needs no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

set(tests "${PROJECT_SOURCE_DIR}/tests")

# morvaline_windows_test(NAME SOURCES...): a test .exe whose cases ctest lists when it
# runs (under Wine), not at build time.
function(morvaline_windows_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

morvaline_windows_test(test_conversions "${tests}/test_conversions.cpp")
target_link_libraries(test_conversions PRIVATE morvaline_core GTest::gtest_main)

# The Win32 pieces of the layer; the program's resources are linked in for the pictures.
morvaline_windows_test(test_win32
  "${tests}/win32/test_scheduler.cpp"
  "${tests}/win32/test_picture.cpp")
target_link_libraries(test_win32 PRIVATE morvaline_win32 GTest::gtest_main)
target_compile_definitions(test_win32 PRIVATE "MORVALINE_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
morvaline_add_resources(test_win32)

# The resources read back from the .res file and from an executable that links them.
set(morvaline_resources_exe test_win32)
include("${tests}/resources.cmake")
target_compile_definitions(test_resources PRIVATE
  "MORVALINE_EXE_FILE=\"$<TARGET_FILE:${morvaline_resources_exe}>\"")
add_dependencies(test_resources ${morvaline_resources_exe})

# What the executable imports: Windows' own DLLs only.
add_test(NAME morvaline_imports
  COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DEXE=$<TARGET_FILE:${morvaline_resources_exe}>"
          -P "${tests}/check_imports.cmake")
