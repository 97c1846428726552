# Fails the configuration when a file of the rules or of the program includes a platform
# header: those belong to the back ends alone. The test face's back-end parts may each
# include their own platform's headers, not the other's.
set(morvaline_qt_headers "Q|qt|xcb/|X11/")
set(morvaline_win32_headers "windows\\.h|winuser\\.h|commctrl\\.h")

# morvaline_refuse_includes(HEADERS ITEMS...): an item is a folder (every source under it),
# a file, or a pattern of files.
function(morvaline_refuse_includes headers)
  foreach(item ${ARGN})
    set(path ${PROJECT_SOURCE_DIR}/${item})
    if(IS_DIRECTORY ${path})
      file(GLOB_RECURSE files ${path}/*.h ${path}/*.cpp)
    else()
      file(GLOB files ${path})
    endif()
    if(NOT files)
      message(FATAL_ERROR "${item}: no source to check")
    endif()
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${headers})")
      if(lines)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} includes a platform header: ${lines}")
      endif()
    endforeach()
  endforeach()
endfunction()

morvaline_refuse_includes("${morvaline_qt_headers}|${morvaline_win32_headers}"
  runtime/core runtime/testing/*.h runtime/testing/*.cpp runtime/forms.h runtime/property.h
  runtime/variant.h runtime/error.h runtime/host.h wizard sprites stop app/main.cpp)
morvaline_refuse_includes("${morvaline_win32_headers}" runtime/testing/qt)
morvaline_refuse_includes("${morvaline_qt_headers}" runtime/testing/win32)
