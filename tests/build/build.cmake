# The checks of the build itself that read the tree or what it installs. The Windows
# build's check of the program's imports (check_imports.cmake) is in tests/windows.cmake.

# The layer's include graph goes one way: no two units of runtime/ include each other.
# The fixture holds the circle the check must name, a .cpp including the other's .h.
add_test(NAME runtime_includes_no_circle
  COMMAND "${CMAKE_COMMAND}" "-DROOT=${PROJECT_SOURCE_DIR}" -DFOLDER=runtime
          -P "${CMAKE_CURRENT_LIST_DIR}/check_include_circles.cmake")
add_test(NAME runtime_includes_circle_named
  COMMAND "${CMAKE_COMMAND}" "-DROOT=${CMAKE_CURRENT_LIST_DIR}/include_circle" -DFOLDER=qt
          -P "${CMAKE_CURRENT_LIST_DIR}/check_include_circles.cmake")
set_tests_properties(runtime_includes_circle_named PROPERTIES
  PASS_REGULAR_EXPRESSION "in a circle[^\n]*\n\n +qt/platform -> qt/widgets\n +qt/widgets -> qt/platform\n"
  FAIL_REGULAR_EXPRESSION "qt/testing|qt/x11")

# Installs the whole build tree into a scratch DESTDIR and checks what landed.
if(UNIX AND NOT APPLE)
  include(GNUInstallDirs)
  add_test(NAME morvaline_install
    COMMAND "${CMAKE_COMMAND}"
            "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
            "-DCONFIG=$<CONFIG>"
            "-DDESTDIR=${CMAKE_CURRENT_BINARY_DIR}/install-check"
            "-DBINDIR=${CMAKE_INSTALL_FULL_BINDIR}"
            "-DDATADIR=${CMAKE_INSTALL_FULL_DATADIR}"
            "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            -P "${CMAKE_CURRENT_LIST_DIR}/check_install.cmake")
endif()

# Every tracked C++ file as .clang-format has it; and the check fails on a file that drifts,
# naming it.
add_test(NAME format COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check-format.sh")
add_test(NAME format_drift_named
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check-format.sh" "${CMAKE_CURRENT_LIST_DIR}/format_drift/drifted.cpp.in")
set_tests_properties(format_drift_named PROPERTIES
  PASS_REGULAR_EXPRESSION "format_drift/drifted.cpp.in:3:[0-9]+: error: code should be clang-formatted.*drift from .clang-format")
