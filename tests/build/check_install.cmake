# Runs `cmake --install` of the build tree into a scratch DESTDIR and checks
# the program, its desktop entry, its icon, its manual page and its AppStream
# data there.
#
# Usage: cmake -DBUILD_DIR=... -DCONFIG=... -DDESTDIR=... -DBINDIR=<full bindir>
#              -DDATADIR=<full datadir> -DSOURCE_DIR=<repo root> -P check_install.cmake

foreach(var BUILD_DIR DESTDIR BINDIR DATADIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${DESTDIR}")
set(ENV{DESTDIR} "${DESTDIR}")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${config_args}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

# Each failed check is reported and the script goes on, exiting non-zero at the end.
function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# Reads `length` bytes at `offset` of `file` as lower-case hex.
function(read_hex out file offset length)
  file(READ "${file}" hex OFFSET ${offset} LIMIT ${length} HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

set(binary "${DESTDIR}${BINDIR}/morvaline")
set(desktop "${DESTDIR}${DATADIR}/applications/morvaline.desktop")
set(manpage "${DESTDIR}${DATADIR}/man/man6/morvaline.6.gz")

foreach(file IN ITEMS "${binary}" "${desktop}" "${manpage}")
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

if(EXISTS "${binary}")
  read_hex(magic "${binary}" 0 4)
  if(NOT magic STREQUAL "7f454c46")
    fail("${binary} is not an ELF executable (starts with ${magic})")
  endif()
endif()

set(expected_Type "Application")
set(expected_Name "Morvaline")
set(expected_Exec "morvaline")
set(expected_Icon "morvaline")
set(expected_Categories "Game;Amusement;")
if(EXISTS "${desktop}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                          "${SOURCE_DIR}/app/morvaline.desktop" "${desktop}"
                  RESULT_VARIABLE differs)
  if(differs)
    fail("${desktop} differs from app/morvaline.desktop")
  endif()
  file(READ "${desktop}" content)
  string(REPLACE "\r\n" "\n" content "\n${content}\n")
  foreach(key Type Name Exec Icon Categories)
    set(line "${key}=${expected_${key}}")
    string(FIND "${content}" "\n${line}\n" at)
    if(at EQUAL -1)
      fail("${desktop} lacks the line ${line}")
    endif()
  endforeach()
  if(NOT content MATCHES "\nComment=[^\n]")
    fail("${desktop} has no Comment")
  endif()
endif()

# The icon in the theme at every size, each its file and of its size.
foreach(size 32 48 64 128 256)
  set(icon "${DESTDIR}${DATADIR}/icons/hicolor/${size}x${size}/apps/morvaline.png")
  if(size EQUAL 32)
    set(source "${SOURCE_DIR}/app/morvaline.png")
  else()
    set(source "${SOURCE_DIR}/app/icons/morvaline-${size}.png")
  endif()
  if(NOT EXISTS "${icon}")
    fail("not installed: ${icon}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${source}" "${icon}"
                  RESULT_VARIABLE differs)
  if(differs)
    fail("${icon} differs from ${source}")
  endif()
  # PNG signature, then the IHDR chunk with width and height (big-endian).
  read_hex(signature "${icon}" 0 16)
  read_hex(found "${icon}" 16 8)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT "0" ${pad} zeros)
  set(expected "${zeros}${side}${zeros}${side}")
  if(NOT signature STREQUAL "89504e470d0a1a0a0000000d49484452")
    fail("${icon} does not start as a PNG file (${signature})")
  elseif(NOT found STREQUAL expected)
    fail("${icon} is not ${size} x ${size} (IHDR size ${found})")
  endif()
endforeach()


if(EXISTS "${manpage}")
  read_hex(magic "${manpage}" 0 2)
  if(NOT magic STREQUAL "1f8b")
    fail("${manpage} is not compressed with gzip (starts with ${magic})")
  endif()
endif()

# One AppStream file, named after its id, fully configured, for the desktop entry.
file(GLOB metainfo "${DESTDIR}${DATADIR}/metainfo/*")
list(LENGTH metainfo count)
if(NOT count EQUAL 1)
  fail("${count} files in ${DESTDIR}${DATADIR}/metainfo, expected one: ${metainfo}")
else()
  file(READ "${metainfo}" content)
  get_filename_component(name "${metainfo}" NAME)
  string(REGEX MATCH "<id>([^<]+)</id>" found "${content}")
  if(NOT found OR NOT name STREQUAL "${CMAKE_MATCH_1}.metainfo.xml")
    fail("${name} is not named after the id it holds")
  endif()
  if(NOT content MATCHES "<launchable type=\"desktop-id\">morvaline.desktop</launchable>")
    fail("${name} does not name morvaline.desktop as its launchable")
  endif()
  if(content MATCHES "@[A-Za-z_]+@")
    fail("${name} holds an unconfigured ${CMAKE_MATCH_0}")
  endif()
endif()
