# Turns the single image of an icon file into the body of a raw resource
# block (comma-separated 16-bit little-endian words) for morvaline.rc.
# CMake cannot write NUL bytes, so the image travels as text that the
# resource compiler's preprocessor pulls in with #include.
#
# Usage: cmake -DICON=<file.ico> -DOUTPUT=<file.rci> -P icon_image.cmake

if(NOT DEFINED ICON OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "icon_image.cmake needs -DICON=<file.ico> and -DOUTPUT=<file>")
endif()
if(NOT EXISTS "${ICON}")
  message(FATAL_ERROR "Icon file not found: ${ICON}")
endif()

file(READ "${ICON}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR file_size "${hex_length} / 2")

# Little-endian unsigned integer of <bytes> bytes at byte <offset>.
function(read_le out offset bytes)
  set(value 0)
  math(EXPR last "${bytes} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR pos "(${offset} + ${i}) * 2")
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    math(EXPR value "(${value} << 8) | 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

if(file_size LESS 22)
  message(FATAL_ERROR "${ICON}: ${file_size} bytes, too short for an icon file")
endif()
read_le(reserved 0 2)
read_le(type 2 2)
read_le(count 4 2)
read_le(image_size 14 4)
read_le(image_offset 18 4)
if(NOT reserved EQUAL 0 OR NOT type EQUAL 1 OR NOT count EQUAL 1)
  message(FATAL_ERROR "${ICON}: not an icon file with exactly one image "
                      "(reserved ${reserved}, type ${type}, count ${count})")
endif()

# morvaline.rc states the group entry by hand; refuse an image it does not describe.
set(expected_size 744)
set(expected_offset 22)
if(NOT image_size EQUAL expected_size OR NOT image_offset EQUAL expected_offset)
  message(FATAL_ERROR "${ICON}: image of ${image_size} bytes at offset ${image_offset}, "
                      "expected ${expected_size} bytes at offset ${expected_offset} "
                      "(update the icon group in morvaline.rc)")
endif()
math(EXPR image_end "${image_offset} + ${image_size}")
if(file_size LESS image_end)
  message(FATAL_ERROR "${ICON}: truncated, ${file_size} bytes, image ends at ${image_end}")
endif()
read_le(bmp_width 26 4)
read_le(bmp_height 30 4)
read_le(bmp_planes 34 2)
read_le(bmp_bits 36 2)
if(NOT bmp_width EQUAL 32 OR NOT bmp_height EQUAL 64
   OR NOT bmp_planes EQUAL 1 OR NOT bmp_bits EQUAL 4)
  message(FATAL_ERROR "${ICON}: image is not a 32 x 32, 1-plane, 4-bit bitmap "
                      "as the icon group in morvaline.rc says")
endif()

math(EXPR hex_offset "${image_offset} * 2")
math(EXPR hex_size "${image_size} * 2")
string(SUBSTRING "${hex}" ${hex_offset} ${hex_size} image)

set(body "")
set(line "")
math(EXPR last_word "${image_size} / 2 - 1")
foreach(w RANGE 0 ${last_word})
  math(EXPR pos "${w} * 4")
  math(EXPR pos_high "${pos} + 2")
  string(SUBSTRING "${image}" ${pos} 2 low)
  string(SUBSTRING "${image}" ${pos_high} 2 high)
  if(w LESS last_word)
    string(APPEND line "0x${high}${low}, ")
  else()
    string(APPEND line "0x${high}${low}")
  endif()
  math(EXPR column "${w} % 12")
  if(column EQUAL 11 OR w EQUAL last_word)
    string(STRIP "${line}" line)
    string(APPEND body "  ${line}\n")
    set(line "")
  endif()
endforeach()

get_filename_component(icon_name "${ICON}" NAME)
file(WRITE "${OUTPUT}" "/* Generated from ${icon_name} by icon_image.cmake; do not edit. */\n${body}")
