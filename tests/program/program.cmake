# The program's windows on the real back end of the build: the wizard, the sprites, the stop
# window, the launch, a soak of an hour, hostile input and races of input.
foreach(name test_wizard test_sprites test_stop test_launch test_soak test_hostile test_races)
  morvaline_behaviour_test(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
endforeach()
# The same soak over a simulated day: run by tools/soak.sh, not by ctest.
add_executable(soak_day ${CMAKE_CURRENT_LIST_DIR}/test_soak.cpp)
target_link_libraries(soak_day PRIVATE morvaline_testing_main morvaline_wizard)
target_include_directories(soak_day PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(soak_day PRIVATE MORVALINE_SOAK_HOURS=24)
# The wizard fuzzer's own target run on its seeds and random inputs, many times in one
# process: the heap must not grow with the runs.
add_executable(fuzz_wizard_memory ${PROJECT_SOURCE_DIR}/fuzz/fuzz_wizard.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_wizard_memory.cpp)
target_link_libraries(fuzz_wizard_memory PRIVATE morvaline_runtime_testing morvaline_wizard)
target_include_directories(fuzz_wizard_memory PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME fuzz_wizard_memory COMMAND fuzz_wizard_memory ${PROJECT_SOURCE_DIR}/fuzz/corpus/fuzz_wizard)
