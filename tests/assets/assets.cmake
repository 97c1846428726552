# Stored forms of the sprite pictures and the program icon; plain C++, no Qt.
add_executable(test_assets ${CMAKE_CURRENT_LIST_DIR}/test_assets.cpp)
target_link_libraries(test_assets PRIVATE GTest::gtest_main)
target_include_directories(test_assets PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(test_assets PRIVATE MORVALINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(test_assets)

# The committed pictures are what tools/draw_pictures.py draws, and the larger icons the
# 32 px art enlarged without blur.
add_test(NAME pictures_drawn
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check-pictures.sh" "${PROJECT_SOURCE_DIR}")
