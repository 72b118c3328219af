# Scenario tests of the real txtread over the sample issue: scripted runs on the headless host, one run in tmux.
qv_test(scenario_txt_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenario_txt_test.cpp LIBS qv_testsupport)
add_dependencies(scenario_txt_test txtread issue10)
