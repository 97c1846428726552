# Desktop end-to-end tests: the built program on a private Xvfb desktop with openbox,
# driven by xdotool (tools/desktop.sh). Serial: each is sensitive to a busy machine.
foreach(script wizard run stop faults pictures races)
  add_test(NAME e2e_${script}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh $<TARGET_FILE:morvaline>)
  set_tests_properties(e2e_${script} PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
endforeach()
