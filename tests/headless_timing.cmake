# The headless host's timing file (QV_TIMING) and its mark command: the engine alone, and whole runs of the probe.
qv_test(headless_timing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless_timing_test.cpp LIBS qv_platform)
target_compile_definitions(headless_timing_test PRIVATE QV_PROBE="$<TARGET_FILE:platform_probe>")
add_dependencies(headless_timing_test platform_probe)
