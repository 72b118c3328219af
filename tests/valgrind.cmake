# Both programs under valgrind's memcheck (skipped in a sanitizer build, which valgrind cannot run).
qv_test(valgrind_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/valgrind_test.cpp LIBS qv_soaksupport)
add_dependencies(valgrind_test gfxread txtread issue10)
if(QV_SANITIZE)
  target_compile_definitions(valgrind_test PRIVATE QV_SANITIZED=1)
endif()
qv_test_timeout(valgrind_test ${QV_RELIABILITY_TIMEOUT})
