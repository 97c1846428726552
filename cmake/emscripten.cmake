# The page's build (tools/build-web.sh): Emscripten's own toolchain file, found beside the
# em++ on the PATH (or under EMSCRIPTEN_ROOT), and the program written as one HTML file.
if(NOT EMSCRIPTEN_ROOT)
  if(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
  else()
    find_program(morvaline_emxx em++ REQUIRED)
    # Debian's em++ is a link to a wrapper in Emscripten's own folder.
    file(REAL_PATH "${morvaline_emxx}" morvaline_emxx)
    get_filename_component(EMSCRIPTEN_ROOT "${morvaline_emxx}" DIRECTORY)
  endif()
endif()
set(EMSCRIPTEN_ROOT "${EMSCRIPTEN_ROOT}" CACHE PATH "Emscripten's folder")
include("${EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
# Emscripten's platform file sets the plain suffix (".js") once more when the project starts.
set(CMAKE_EXECUTABLE_SUFFIX_CXX ".html")
