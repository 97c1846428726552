# The layer's behaviour on the real back end of the build: its windows, events and timers
# driven through the test face with a manual clock.
morvaline_behaviour_test(test_layer_on_real_backend ${CMAKE_CURRENT_LIST_DIR}/test_layer_on_real_backend.cpp)
