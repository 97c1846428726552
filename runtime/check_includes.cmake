# Fails the configuration when a file of the rules or of the program includes a platform
# header: those belong to the back ends alone. The test face's back-end parts may each
# include their own platform's headers, not the other's. In the Qt back end, only the
# x11 and sway files speak to the X server itself.
set(morvaline_qt_headers "Q|qt|xcb/|X11/|glib")
set(morvaline_win32_headers "windows\\.h|winuser\\.h|commctrl\\.h")
set(morvaline_web_headers "emscripten")

# morvaline_refuse_includes(HEADERS ITEMS... [EXCEPT FOLDERS...]): an item is a folder
# (every source under it, less those under the folders excepted) or a file.
function(morvaline_refuse_includes headers)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCEPT")
  foreach(item ${arg_UNPARSED_ARGUMENTS})
    set(path ${PROJECT_SOURCE_DIR}/${item})
    if(IS_DIRECTORY ${path})
      file(GLOB_RECURSE files ${path}/*.h ${path}/*.cpp)
    else()
      set(files ${path})
    endif()
    foreach(file ${files})
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
      set(excepted FALSE)
      foreach(folder ${arg_EXCEPT})
        string(FIND "${shown}" "${folder}/" at)
        if(at EQUAL 0)
          set(excepted TRUE)
        endif()
      endforeach()
      if(excepted)
        continue()
      endif()
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${headers})")
      if(lines)
        message(FATAL_ERROR "${shown} includes a platform header: ${lines}")
      endif()
    endforeach()
  endforeach()
endfunction()

morvaline_refuse_includes("${morvaline_qt_headers}|${morvaline_win32_headers}|${morvaline_web_headers}"
  runtime/core runtime/testing runtime/forms.h runtime/property.h runtime/variant.h runtime/error.h
  runtime/host.h wizard sprites stop app/main.cpp
  EXCEPT runtime/testing/qt runtime/testing/win32 runtime/testing/web)
morvaline_refuse_includes("${morvaline_win32_headers}|${morvaline_web_headers}" runtime/testing/qt)
morvaline_refuse_includes("${morvaline_qt_headers}|${morvaline_web_headers}" runtime/testing/win32)
morvaline_refuse_includes("${morvaline_qt_headers}|${morvaline_win32_headers}" runtime/testing/web)

file(GLOB morvaline_qt_files RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/runtime/qt/*.h ${PROJECT_SOURCE_DIR}/runtime/qt/*.cpp)
list(FILTER morvaline_qt_files EXCLUDE REGEX "^runtime/qt/(x11|sway)[^/]*$")
morvaline_refuse_includes("xcb/|X11/" ${morvaline_qt_files})
