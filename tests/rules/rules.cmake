# The layer's rules and the program on a fake back end of no platform (runtime/testing/fake/):
# a screen and a frame of its own, every call the rules make logged.
add_executable(test_rules_on_fake_backend ${CMAKE_CURRENT_LIST_DIR}/test_rules_on_fake_backend.cpp
  ${PROJECT_SOURCE_DIR}/wizard/fmorvaline.cpp ${PROJECT_SOURCE_DIR}/stop/fin.cpp
  ${PROJECT_SOURCE_DIR}/sprites/fimage.cpp ${PROJECT_SOURCE_DIR}/sprites/fimage2.cpp
  ${PROJECT_SOURCE_DIR}/sprites/jump.cpp)
target_link_libraries(test_rules_on_fake_backend PRIVATE morvaline_testing_fake GTest::gtest_main)
gtest_discover_tests(test_rules_on_fake_backend)
