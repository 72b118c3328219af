# The programs' command line: --help and --version, and every other argument left alone.
qv_test(cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp LIBS qv_testsupport)
target_compile_definitions(cli_test PRIVATE QV_VERSION_EXPECTED="${PROJECT_VERSION}")
add_dependencies(cli_test gfxread txtread issue10)
