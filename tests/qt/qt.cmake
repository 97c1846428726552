# What only the Qt back end does: window flags, the widgets behind the windows.
morvaline_window_test(test_qt_windows ${CMAKE_CURRENT_LIST_DIR}/test_qt_windows.cpp)
target_link_libraries(test_qt_windows PRIVATE Qt6::Widgets Qt6::Test)

# The X11 sprite windows as another client of the server sees them: on a private Xvfb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_TEST REQUIRED IMPORTED_TARGET xcb)
add_executable(test_x11_sprites ${CMAKE_CURRENT_LIST_DIR}/test_x11_sprites.cpp)
target_link_libraries(test_x11_sprites PRIVATE morvaline_qt Qt6::Widgets PkgConfig::XCB_TEST GTest::gtest)
target_include_directories(test_x11_sprites PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME x11_sprites
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/lib/desktop.sh --no-wm $<TARGET_FILE:test_x11_sprites>)
set_tests_properties(x11_sprites PROPERTIES LABELS e2e TIMEOUT 60)

# The back end's loop, its timers and passes, on a private Xvfb.
add_executable(test_qt_loop ${CMAKE_CURRENT_LIST_DIR}/test_qt_loop.cpp)
target_link_libraries(test_qt_loop PRIVATE morvaline_qt Qt6::Widgets PkgConfig::XCB_TEST GTest::gtest)
target_include_directories(test_qt_loop PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME qt_loop
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/lib/desktop.sh --no-wm $<TARGET_FILE:test_qt_loop>)
set_tests_properties(qt_loop PROPERTIES LABELS e2e TIMEOUT 60)
