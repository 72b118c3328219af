# Tests of platform/: the code page, the machine model, dos.h, and the headless host with a probe program.
find_package(PNG REQUIRED)

qv_test(platform_codepage_test SOURCES platform_codepage_test.cpp LIBS qv_codepage)
qv_test(platform_machine_test SOURCES platform_machine_test.cpp LIBS qv_platform)
qv_test(platform_dos_test SOURCES platform_dos_test.cpp LIBS qv_platform)
qv_test(platform_headless_test SOURCES platform_headless_test.cpp LIBS qv_platform PNG::PNG)

# A small program on the machine that the run tests start with scripts and settings.
add_executable(platform_probe platform_probe.cpp)
qv_warnings(platform_probe)
target_link_libraries(platform_probe PRIVATE qv_platform)

qv_test(platform_run_test SOURCES platform_run_test.cpp LIBS PNG::PNG)
target_compile_definitions(platform_run_test PRIVATE QV_PROBE="$<TARGET_FILE:platform_probe>")
add_dependencies(platform_run_test platform_probe)
