# Desktop end-to-end tests: the built program on a private Xvfb desktop (openbox unless a
# test says otherwise), driven by xdotool (tools/lib/desktop.sh). Serial: each is sensitive
# to a busy machine.

# The program with a line of the wizard's place and size, as it reads them, at each change.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_executable(morvaline_frame_probe ${CMAKE_CURRENT_LIST_DIR}/frame_probe.cpp)
target_link_libraries(morvaline_frame_probe PRIVATE morvaline_wizard Qt6::Core)

foreach(script wizard run stop stop_action pictures races hidpi tiling display streams scales monitors
    awesome weston panels shrink)
  add_test(NAME e2e_${script}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh $<TARGET_FILE:morvaline>)
  set_tests_properties(e2e_${script} PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
endforeach()
# Four launches and three runs of the box: 34 s on two cores.
set_tests_properties(e2e_races PROPERTIES TIMEOUT 180)
# Two desktops, each waiting up to 20 s for a penguin in each reserved strip.
set_tests_properties(e2e_panels PROPERTIES TIMEOUT 180)

# The faults, in two halves that each take a while: the window manager absent, killed and
# restarted; the program ended by signals and by its X server's death.
foreach(part window-manager endings)
  add_test(NAME e2e_faults_${part}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/faults.sh $<TARGET_FILE:morvaline> ${part})
  set_tests_properties(e2e_faults_${part} PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
endforeach()

# The wizard's frame under mutter, metacity, fluxbox, openbox and none, as the screen and the program see it.
add_test(NAME e2e_centring
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/centring.sh $<TARGET_FILE:morvaline_frame_probe>)
set_tests_properties(e2e_centring PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)

# The wizard's frame under sway, as its screen and the program see it.
add_test(NAME e2e_sway
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sway.sh $<TARGET_FILE:morvaline_frame_probe>)
set_tests_properties(e2e_sway PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120 SKIP_RETURN_CODE 77)

# The summary's decimal separator in locales made for the test.
add_test(NAME e2e_locales
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/locales.sh $<TARGET_FILE:morvaline_frame_probe>)
set_tests_properties(e2e_locales PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
# Where no PID namespace can be made, the Stop action is not tried; where weston cannot
# start, nothing is tried under it.
set_tests_properties(e2e_stop_action e2e_weston PROPERTIES SKIP_RETURN_CODE 77)
