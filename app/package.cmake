# The Debian package, made by CPack's DEB generator from the install rules (run by
# tools/package.sh), and the documentation files Debian asks of every package.
# Included by the top-level CMakeLists.txt on Linux, after app/.

include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvaline)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# CPack puts the summary first, as the synopsis line. The description is in English, as
# Debian's fields are: a field holds one language (the French one is in the AppStream data).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop amusement dressed as an installation wizard")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Morvaline is a small desktop amusement with a French interface, dressed as
the installation wizard of a new program. It asks a name, a number of penguins
and a number of loukoums, then lets borderless picture windows take over the
screen: penguins jump about, loukoums drift and come back from the opposite
edge. Double-click the tiny “Arrêter ça !” window in the top-left corner to
stop.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvaline developers <morvaline@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries the program links against; Qt's X11 platform and
# image format plugins, loaded at run time, come with libqt6gui6, which that finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The controls' font, which their sizes are drawn for; Qt's French texts, for its own
# menus; pkill for the desktop entry's Stop action.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n, procps")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/cpack")

# /usr/share/doc/morvaline: the copyright notice and a Debian changelog, compressed.
set(morvaline_docdir "${CMAKE_INSTALL_DATADIR}/doc/morvaline")
execute_process(COMMAND date -u -R -d "${MORVALINE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE morvaline_changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "date cannot read the release date ${MORVALINE_RELEASE_DATE}")
endif()
set(morvaline_changelog "${PROJECT_BINARY_DIR}/app/changelog")
configure_file("${PROJECT_SOURCE_DIR}/app/changelog.in" "${morvaline_changelog}" @ONLY)
add_custom_command(
  OUTPUT "${morvaline_changelog}.gz"
  COMMAND "${MORVALINE_GZIP}" -9nfk "${morvaline_changelog}"
  DEPENDS "${morvaline_changelog}"
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(morvaline_changelog ALL DEPENDS "${morvaline_changelog}.gz")
install(FILES "${PROJECT_SOURCE_DIR}/app/copyright" "${morvaline_changelog}.gz"
        DESTINATION "${morvaline_docdir}")
# What lintian says that is not so, each with its reason.
install(FILES "${PROJECT_SOURCE_DIR}/app/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME morvaline)

include(CPack)
