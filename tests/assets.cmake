# Stored forms of the sprite pictures and the program icon; plain C++, no Qt.
add_executable(test_assets test_assets.cpp)
target_link_libraries(test_assets PRIVATE GTest::gtest_main)
target_compile_definitions(test_assets PRIVATE MORVALINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(test_assets)
