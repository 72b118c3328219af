# Scenario tests of the real txtread over the sample issue: scripted runs on the headless host, one run in tmux.
# SERIAL for the tmux run, which waits on a real terminal's timing.
qv_test(scenario_txt_test SERIAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenario_txt_test.cpp LIBS qv_testsupport)
add_dependencies(scenario_txt_test txtread issue10)
