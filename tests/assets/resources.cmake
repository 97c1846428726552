# Tests of the executable's Windows resources.
# Included by tests/CMakeLists.txt and tests/windows.cmake once GoogleTest is found.

find_program(MORVALINE_WINDRES NAMES x86_64-w64-mingw32-windres windres
             DOC "windres used to compile app/morvaline.rc for the resource test")
if(NOT MORVALINE_WINDRES)
  message(FATAL_ERROR
    "x86_64-w64-mingw32-windres was not found; the resource test needs it. "
    "On Debian install the package binutils-mingw-w64-x86-64 "
    "(apt-get install binutils-mingw-w64-x86-64), "
    "or point MORVALINE_WINDRES at a windres program.")
endif()

# windres preprocesses with the MinGW gcc by default, which the binutils
# package does not bring; the host compiler serves as well.
set(morvaline_windres_preprocessor "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  set(morvaline_windres_preprocessor
    "--preprocessor=${CMAKE_CXX_COMPILER}"
    --preprocessor-arg=-E --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED)
endif()

set(morvaline_res_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
set(morvaline_res_image "${morvaline_res_dir}/morvaline_icon_image.rci")
set(morvaline_res_file "${morvaline_res_dir}/morvaline.res")
set(morvaline_rc "${PROJECT_SOURCE_DIR}/app/morvaline.rc")
set(morvaline_ico "${PROJECT_SOURCE_DIR}/app/FMorvaline.ico")

add_custom_command(
  OUTPUT "${morvaline_res_image}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${morvaline_res_dir}"
  COMMAND "${CMAKE_COMMAND}" "-DICON=${morvaline_ico}" "-DOUTPUT=${morvaline_res_image}"
          -P "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  DEPENDS "${morvaline_ico}" "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  COMMENT "Extracting the icon image of FMorvaline.ico for the resource test"
  VERBATIM)
add_custom_command(
  OUTPUT "${morvaline_res_file}"
  COMMAND "${MORVALINE_WINDRES}" ${morvaline_windres_preprocessor}
          "--include-dir=${morvaline_res_dir}" "--include-dir=${MORVALINE_GENERATED}"
          "--include-dir=${PROJECT_SOURCE_DIR}"
          --input-format=rc --output-format=res
          "--input=${morvaline_rc}" "--output=${morvaline_res_file}"
  DEPENDS "${morvaline_rc}" "${morvaline_res_image}" "${MORVALINE_GENERATED}/morvaline.exe.manifest"
          "${MORVALINE_GENERATED}/morvaline_version.h"
          "${PROJECT_SOURCE_DIR}/sprites/FImage.gif" "${PROJECT_SOURCE_DIR}/sprites/FImage2.gif"
  COMMENT "Compiling morvaline.rc with windres"
  VERBATIM)
add_custom_target(morvaline_test_res DEPENDS "${morvaline_res_file}")

add_executable(test_resources "${CMAKE_CURRENT_LIST_DIR}/test_resources.cpp")
target_link_libraries(test_resources PRIVATE GTest::gtest_main)
target_compile_definitions(test_resources PRIVATE
  "MORVALINE_RES_FILE=\"${morvaline_res_file}\""
  "MORVALINE_ICON_FILE=\"${morvaline_ico}\""
  "MORVALINE_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\""
  "MORVALINE_MANIFEST_FILE=\"${MORVALINE_GENERATED}/morvaline.exe.manifest\"")
add_dependencies(test_resources morvaline_test_res)
gtest_discover_tests(test_resources)
