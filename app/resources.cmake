# Executable resources and install rules of the morvaline program.
# Included by app/CMakeLists.txt after the morvaline target is defined.

if(NOT TARGET morvaline)
  message(FATAL_ERROR "app/resources.cmake must be included after the morvaline target is defined")
endif()

if(WIN32)
  enable_language(RC)

  # The icon image comes from FMorvaline.ico at build time, so that the
  # repository holds its bytes once.
  set(morvaline_icon_image "${CMAKE_CURRENT_BINARY_DIR}/morvaline_icon_image.rci")
  add_custom_command(
    OUTPUT "${morvaline_icon_image}"
    COMMAND "${CMAKE_COMMAND}"
            "-DICON=${CMAKE_CURRENT_LIST_DIR}/FMorvaline.ico"
            "-DOUTPUT=${morvaline_icon_image}"
            -P "${CMAKE_CURRENT_LIST_DIR}/icon_image.cmake"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/FMorvaline.ico" "${CMAKE_CURRENT_LIST_DIR}/icon_image.cmake"
    COMMENT "Extracting the icon image of FMorvaline.ico"
    VERBATIM)

  target_sources(morvaline PRIVATE "${CMAKE_CURRENT_LIST_DIR}/morvaline.rc" "${morvaline_icon_image}")
  # The resource compiler finds the #included image, the manifest and the pictures
  # through the include path.
  target_include_directories(morvaline PRIVATE "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/morvaline.rc" PROPERTIES
    OBJECT_DEPENDS "${morvaline_icon_image};${MORVALINE_GENERATED}/morvaline.exe.manifest;${MORVALINE_GENERATED}/morvaline_version.h;${PROJECT_SOURCE_DIR}/sprites/FImage.gif;${PROJECT_SOURCE_DIR}/sprites/FImage2.gif")
  set_source_files_properties("${morvaline_icon_image}" PROPERTIES HEADER_FILE_ONLY ON)
endif()

if(UNIX AND NOT APPLE AND NOT EMSCRIPTEN)
  include(GNUInstallDirs)
  install(TARGETS morvaline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # A stripped install (cmake --install --strip, CPack's) also drops the compiler's
  # .comment and the .note section, as Debian's dh_strip does.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/morvaline\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/morvaline.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  # The icon at the theme's sizes: the 32 px art, and the same enlarged (tools/draw_pictures.py).
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/morvaline.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps")
  foreach(size 48 64 128 256)
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/icons/morvaline-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME morvaline.png)
  endforeach()

  # AppStream data for software centres. An AppStream id must be a reverse domain name:
  # this one is a placeholder until the project has a home, and changes with it.
  set(MORVALINE_APPSTREAM_ID org.example.morvaline)
  set(morvaline_metainfo "${CMAKE_CURRENT_BINARY_DIR}/${MORVALINE_APPSTREAM_ID}.metainfo.xml")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/morvaline.metainfo.xml.in" "${morvaline_metainfo}" @ONLY)
  install(FILES "${morvaline_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

  # Manual pages are installed compressed; -n keeps the date out, so builds are alike.
  # The page's date and version are the project's.
  find_program(MORVALINE_GZIP gzip REQUIRED)
  set(morvaline_man "${CMAKE_CURRENT_BINARY_DIR}/man/morvaline.6.gz")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/morvaline.6.in" "${CMAKE_CURRENT_BINARY_DIR}/man/morvaline.6" @ONLY)
  add_custom_command(
    OUTPUT "${morvaline_man}"
    COMMAND "${MORVALINE_GZIP}" -9nkf "${CMAKE_CURRENT_BINARY_DIR}/man/morvaline.6"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/man/morvaline.6"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(morvaline_man ALL DEPENDS "${morvaline_man}")
  install(FILES "${morvaline_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
