# The Windows program: the platform-free core of the layer on the plain Win32 API,
# cross-built with mingw-w64 (cmake/mingw-w64.cmake); no Qt. Included by the top
# CMakeLists.txt when the target is Windows.

if(NOT MINGW)
  message(WARNING "The Windows build is made and tested with mingw-w64; other compilers are untried.")
endif()

# The rules of the layer, with no platform include.
add_library(morvaline_core STATIC
  runtime/error.cpp
  runtime/variant.cpp
)
target_include_directories(morvaline_core PUBLIC ${PROJECT_SOURCE_DIR})

add_subdirectory(runtime/win32)

# morvaline_add_resources(TARGET): links app/morvaline.rc (icon, manifest, pictures,
# version) into an executable.
set(MORVALINE_ICON_IMAGE "${PROJECT_BINARY_DIR}/resources/morvaline_icon_image.rci")
add_custom_command(
  OUTPUT "${MORVALINE_ICON_IMAGE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/resources"
  COMMAND "${CMAKE_COMMAND}" "-DICON=${PROJECT_SOURCE_DIR}/app/FMorvaline.ico"
          "-DOUTPUT=${MORVALINE_ICON_IMAGE}" -P "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/app/FMorvaline.ico" "${PROJECT_SOURCE_DIR}/app/icon_image.cmake"
  COMMENT "Extracting the icon image of FMorvaline.ico"
  VERBATIM)
add_custom_target(morvaline_icon_image DEPENDS "${MORVALINE_ICON_IMAGE}")
set_source_files_properties("${PROJECT_SOURCE_DIR}/app/morvaline.rc" PROPERTIES
  OBJECT_DEPENDS "${MORVALINE_ICON_IMAGE};${PROJECT_SOURCE_DIR}/app/morvaline.manifest;${PROJECT_SOURCE_DIR}/sprites/FImage.gif;${PROJECT_SOURCE_DIR}/sprites/FImage2.gif")
function(morvaline_add_resources target)
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/app/morvaline.rc")
  # The resource compiler finds the icon image and the files it names here.
  target_include_directories(${target} PRIVATE "${PROJECT_BINARY_DIR}/resources" "${PROJECT_SOURCE_DIR}")
  add_dependencies(${target} morvaline_icon_image)
endfunction()

option(MORVALINE_TESTS "Build the tests" ON)
if(MORVALINE_TESTS)
  enable_testing()
  include(tests/windows.cmake)
endif()
