# The tests of the Windows build: GoogleTest cross-built from its sources (Debian's
# googletest package), every .exe run under Wine as ctest's emulator
# (tools/wine-emulator.sh). Included by tests/CMakeLists.txt.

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

# morvaline_windows_test(NAME SOURCES...)
function(morvaline_windows_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${MORVALINE_TEST_PROPERTIES})
endfunction()

morvaline_windows_test(test_conversions core/test_conversions.cpp)
target_link_libraries(test_conversions PRIVATE morvaline_core GTest::gtest_main)
morvaline_windows_test(test_core core/test_timer_table.cpp core/test_gif.cpp)
target_link_libraries(test_core PRIVATE morvaline_core morvaline_testing_doubles GTest::gtest_main)

# The rules on the fake back end, as on Linux.
morvaline_windows_test(test_rules_on_fake_backend rules/test_rules_on_fake_backend.cpp
  ${PROJECT_SOURCE_DIR}/wizard/fmorvaline.cpp ${PROJECT_SOURCE_DIR}/stop/fin.cpp
  ${PROJECT_SOURCE_DIR}/sprites/fimage.cpp ${PROJECT_SOURCE_DIR}/sprites/fimage2.cpp
  ${PROJECT_SOURCE_DIR}/sprites/jump.cpp)
target_link_libraries(test_rules_on_fake_backend PRIVATE morvaline_testing_fake GTest::gtest_main)

# The behaviour tests, the same files as on Linux, through the Win32 side of the test
# face on Wine's headless driver: one at a time, since the programs of one Wine share its
# foreground window. Not the soak: it reads the memory it uses from Linux's /proc.
set(MORVALINE_TEST_PROPERTIES RUN_SERIAL TRUE)
morvaline_windows_test(test_layer_on_real_backend layer/test_layer_on_real_backend.cpp)
target_link_libraries(test_layer_on_real_backend PRIVATE morvaline_testing_main morvaline_wizard)
foreach(name test_wizard test_sprites test_stop test_launch test_races)
  morvaline_windows_test(${name} program/${name}.cpp)
  target_link_libraries(${name} PRIVATE morvaline_testing_main morvaline_wizard)
endforeach()
# A display change as Windows announces it, seen by Screen and by the sprites.
morvaline_windows_test(test_display win32/test_display.cpp)
target_link_libraries(test_display PRIVATE morvaline_testing_main morvaline_sprites)
# Ctrl+A in the wizard's edit controls, read back from the controls themselves.
morvaline_windows_test(test_edit_keys win32/test_edit_keys.cpp)
target_link_libraries(test_edit_keys PRIVATE morvaline_testing_main morvaline_wizard)
# Of the hostile names, not those that Windows itself keeps out of a one-line box: the
# clipboard's text ends at a NUL, and the box pastes up to the first line break; nor the
# megabyte paste, which Wine's edit control takes minutes over.
add_executable(test_hostile program/test_hostile.cpp)
target_include_directories(test_hostile PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_hostile PRIVATE morvaline_testing_main morvaline_wizard)
gtest_discover_tests(test_hostile DISCOVERY_TIMEOUT 60
  TEST_FILTER "-Hostile.OddNamesAreShownAsTyped:Hostile.LoneCarriageReturnOrLineFeedIsNoLineBreak:Hostile.AMegabyteNamePastedAtOnceIsShownWhole"
  PROPERTIES TIMEOUT 120 ${MORVALINE_TEST_PROPERTIES})
unset(MORVALINE_TEST_PROPERTIES)

# The Win32 pieces of the layer, with the program's resources linked in for the pictures.
morvaline_windows_test(test_win32 win32/test_scheduler.cpp win32/test_picture.cpp win32/test_fonts.cpp
  win32/test_screen.cpp)
target_link_libraries(test_win32 PRIVATE morvaline_win32 GTest::gtest_main)
target_compile_definitions(test_win32 PRIVATE "MORVALINE_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
set(test_rci "${CMAKE_CURRENT_BINARY_DIR}/test-resources/morvaline_icon_image.rci")
add_custom_command(
  OUTPUT "${test_rci}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/test-resources"
  COMMAND "${CMAKE_COMMAND}" "-DICON=${PROJECT_SOURCE_DIR}/app/FMorvaline.ico" "-DOUTPUT=${test_rci}"
          -P "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/app/FMorvaline.ico" "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  VERBATIM)
target_sources(test_win32 PRIVATE "${PROJECT_SOURCE_DIR}/app/morvaline.rc" "${test_rci}")
target_include_directories(test_win32 PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/test-resources")
set_source_files_properties("${PROJECT_SOURCE_DIR}/app/morvaline.rc" PROPERTIES
  OBJECT_DEPENDS "${test_rci};${MORVALINE_GENERATED}/morvaline.exe.manifest;${MORVALINE_GENERATED}/morvaline_version.h;${PROJECT_SOURCE_DIR}/sprites/FImage.gif;${PROJECT_SOURCE_DIR}/sprites/FImage2.gif")
set_source_files_properties("${test_rci}" PROPERTIES HEADER_FILE_ONLY ON)

# The resources read back from the .res file and from the program itself.
include(assets/resources.cmake)
target_compile_definitions(test_resources PRIVATE "MORVALINE_EXE_FILE=\"$<TARGET_FILE:morvaline>\"")
add_dependencies(test_resources morvaline)

# What the program imports: Windows' own DLLs only.
add_test(NAME morvaline_imports
  COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DEXE=$<TARGET_FILE:morvaline>"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/build/check_imports.cmake")

# Desktop tests of the program under Wine on a private Xvfb desktop with openbox, the
# same scripts as the Linux program's (tests/lib/program.sh boots a Wine for a .exe). Not
# faults.sh: a killed X server or window manager tests Wine's X11 driver, not the program.
# In races.sh, not the wizard mapped by another program through X behind Wine's back:
# Windows has no such path (a program that shows another's window goes through the
# system, which the back end sees), and Wine does not tell the program of such a map.
foreach(script wizard run stop pictures races dpi streams tiling idle shrink)
  add_test(NAME e2e_${script}
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script}.sh" "$<TARGET_FILE:morvaline>")
  set_tests_properties(e2e_${script} PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180)
endforeach()
set_tests_properties(e2e_races PROPERTIES ENVIRONMENT "MV_RACES=box-return-x2 box-return-x2-30ms box-then-return keys-return-escape keys-return-x3 click-x3")
# The stop window with 50 + 50 sprites running, ten runs: about 7 s each.
add_test(NAME e2e_load COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/e2e/load.sh" "$<TARGET_FILE:morvaline>" 10)
set_tests_properties(e2e_load PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 300)
