# Fails the configuration when a file of the rules or of the program includes a platform
# header: those belong to the back ends alone.
set(morvaline_platform_free
  runtime/core runtime/testing runtime/forms.h runtime/property.h runtime/variant.h runtime/error.h runtime/testing.h
  runtime/host.h wizard sprites stop app/main.cpp)
foreach(item ${morvaline_platform_free})
  set(path ${PROJECT_SOURCE_DIR}/${item})
  if(IS_DIRECTORY ${path})
    file(GLOB_RECURSE files ${path}/*.h ${path}/*.cpp)
  else()
    set(files ${path})
  endif()
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|qt|xcb/|X11/|windows\\.h|winuser\\.h|commctrl\\.h|emscripten)")
    if(lines)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
      message(FATAL_ERROR "${shown} includes a platform header: ${lines}")
    endif()
  endforeach()
endforeach()
