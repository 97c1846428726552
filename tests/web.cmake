# The behaviour tests of the page's build: GoogleTest built with Emscripten from its
# sources (Debian's googletest package), each runner a page opened from disk in headless
# Chromium by tests/web/suite.js, which prints its output and ends with its status.
# Included by tests/CMakeLists.txt; tools/test-web.sh configures and runs them.

set(MORVALINE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources, built for the target")
if(NOT EXISTS "${MORVALINE_GTEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest's sources are not in ${MORVALINE_GTEST_SOURCE}; "
                      "on Debian install the package googletest, or set MORVALINE_GTEST_SOURCE.")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory("${MORVALINE_GTEST_SOURCE}" googletest EXCLUDE_FROM_ALL SYSTEM)

find_program(MORVALINE_NODE node REQUIRED)

# morvaline_web_test(NAME SOURCE [FILTER filter]): the runner of a behaviour test file.
function(morvaline_web_test name source)
  cmake_parse_arguments(arg "" "FILTER" "" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE morvaline_testing_main morvaline_wizard)
  set(filter)
  if(arg_FILTER)
    set(filter "--gtest_filter=${arg_FILTER}")
  endif()
  add_test(NAME ${name} COMMAND "${MORVALINE_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/web/suite.js"
    "$<TARGET_FILE:${name}>" ${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS web)
endfunction()

# Not those that close or activate the probe window: borderless and without a task-bar
# button, it is a picture window on the page (as the sprites are), which has no close box
# and no button to close it by, and which the page never activates.
morvaline_web_test(test_layer_on_real_backend layer/test_layer_on_real_backend.cpp
  FILTER "-LoadedForms.UnloadingAWindowStopsItsTimer:LoadedForms.ClosingTheLastLoadedWindowEndsTheProgram:Activation.OnlyAChangeBetweenTheProgramsOwnWindowsCounts")
foreach(name test_wizard test_sprites test_stop test_launch test_races)
  morvaline_web_test(${name} program/${name}.cpp)
endforeach()
# Of the hostile names, not those with line breaks: a one-line
# input of the page drops the line breaks of what it is given, as browsers do.
morvaline_web_test(test_hostile program/test_hostile.cpp
  FILTER "-Hostile.OddNamesAreShownAsTyped:Hostile.LoneCarriageReturnOrLineFeedIsNoLineBreak")
# Not the soak: it reads the memory it uses from Linux's /proc.
