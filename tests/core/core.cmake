# The platform-free pieces that the back ends share: no windows.

# Pure conversions and the variant number.
add_executable(test_conversions ${CMAKE_CURRENT_LIST_DIR}/test_conversions.cpp)
target_link_libraries(test_conversions PRIVATE morvaline_core GTest::gtest_main)
gtest_discover_tests(test_conversions)

# The timer table and the GIF reading.
add_executable(test_core ${CMAKE_CURRENT_LIST_DIR}/test_timer_table.cpp ${CMAKE_CURRENT_LIST_DIR}/test_gif.cpp)
target_link_libraries(test_core PRIVATE morvaline_core morvaline_testing_doubles GTest::gtest_main)
gtest_discover_tests(test_core)

# The run time's passes, on the fake back end.
add_executable(test_pass ${CMAKE_CURRENT_LIST_DIR}/test_pass.cpp)
target_link_libraries(test_pass PRIVATE morvaline_testing_fake GTest::gtest_main)
gtest_discover_tests(test_pass)
