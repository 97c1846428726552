# Fails unless every DLL that the executable imports is one of Windows' own.
cmake_minimum_required(VERSION 3.25)
# Usage: cmake -DOBJDUMP=<objdump> -DEXE=<file.exe> -P check_imports.cmake

execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed (${status})")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${EXE}: no imported DLL found in the dump")
endif()

# Part of every Windows install; no runtime of a compiler or a library to ship.
set(system_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
  oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll windowscodecs.dll
  winmm.dll)
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  list(APPEND found "${dll}")
  if(NOT lower IN_LIST system_dlls)
    message(FATAL_ERROR "${EXE} imports ${dll}, which is not a Windows system DLL")
  endif()
endforeach()
list(JOIN found ", " found)
message(STATUS "${EXE} imports: ${found}")
