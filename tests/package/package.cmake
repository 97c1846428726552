# The downloads of tools/package.sh (label package): the Debian package is built once into
# the build tree, then checked by lintian, by what it holds, and installed on this machine
# and removed (a desktop test, so serial like the others).
if(NOT (UNIX AND NOT APPLE))
  return()
endif()

set(morvaline_dist "${CMAKE_CURRENT_BINARY_DIR}/package/dist")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE MORVALINE_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(morvaline_deb "${morvaline_dist}/morvaline_${PROJECT_VERSION}_${MORVALINE_DEB_ARCH}.deb")

add_test(NAME package_deb
  COMMAND "${CMAKE_COMMAND}" -E env "MORVALINE_DIST=${morvaline_dist}"
          "MORVALINE_PACKAGE_BUILD=${CMAKE_CURRENT_BINARY_DIR}/package/build"
          bash "${PROJECT_SOURCE_DIR}/tools/package.sh" --deb)
set_tests_properties(package_deb PROPERTIES FIXTURES_SETUP morvaline_deb TIMEOUT 900)

# Lintian has nothing to say, down to its informational and pedantic tags; a tag kept goes
# into app/lintian-overrides with its reason.
add_test(NAME package_lintian
  COMMAND bash -c [[out=$(lintian -I --pedantic --fail-on error,warning,info,pedantic "$1") || exit 1
                    [ -z "$out" ] || { echo "$out"; exit 1; }]] lintian "${morvaline_deb}")
# The package's build (BUILD_TESTING off) compiles the program and no test code.
add_test(NAME package_no_test_code
  COMMAND bash -c [[objects=$(cd "$1" && find . -name '*.o') || exit 1
                    grep -q '/main\.cpp\.o$' <<<"$objects" || { echo "no program in $1"; exit 1; }
                    tests=$(grep -E '/tests?/|test_|testing' <<<"$objects")
                    [ -z "$tests" ] || { echo "test code compiled for the package: $tests"; exit 1; }]]
          no_test_code "${CMAKE_CURRENT_BINARY_DIR}/package/build")
# Built again in another folder, the package is the same to the byte.
add_test(NAME package_reproducible
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/reproducible.sh" "${PROJECT_SOURCE_DIR}" "${morvaline_deb}"
          "${CMAKE_CURRENT_BINARY_DIR}/package/again")
add_test(NAME package_contents
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/contents.sh" "${morvaline_deb}" "${PROJECT_VERSION}")
add_test(NAME package_install
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/install.sh" "${morvaline_deb}")
set_tests_properties(package_lintian package_contents package_install package_reproducible package_no_test_code PROPERTIES
  FIXTURES_REQUIRED morvaline_deb)
set_tests_properties(package_reproducible PROPERTIES TIMEOUT 900)
set_tests_properties(package_install PROPERTIES
  RUN_SERIAL TRUE SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS "package;e2e")

add_test(NAME package_windows
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/windows.sh" "${PROJECT_SOURCE_DIR}")
# The set-up scripts wait for the package manager's lock.
add_test(NAME package_lock
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/lock.sh" "${PROJECT_SOURCE_DIR}")

# What tools/run.sh suggests where there is no display.
add_test(NAME package_run_no_display
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/no_display.sh" "${PROJECT_SOURCE_DIR}")
# What the program answers on a terminal, with no display.
add_test(NAME package_command_line
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/command_line.sh" $<TARGET_FILE:morvaline> "${PROJECT_VERSION}")

set_tests_properties(package_deb package_lintian package_contents package_windows package_reproducible package_lock package_no_test_code
  package_command_line package_run_no_display PROPERTIES LABELS package)
