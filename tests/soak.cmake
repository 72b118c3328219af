# Seeded random-input runs of both programs on the headless host, and the runner that the
# reliability tests share for running the programs under strace and valgrind.
add_library(qv_soaksupport STATIC ${CMAKE_CURRENT_LIST_DIR}/soak_support.cpp)
qv_warnings(qv_soaksupport)
target_link_libraries(qv_soaksupport PUBLIC qv_testsupport)

find_package(PNG REQUIRED)
qv_test(soak_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp LIBS qv_soaksupport qv_chunkdir PNG::PNG)
add_dependencies(soak_test gfxread txtread issue10)
# The sanitizer build keeps the 200,000 inputs per program but splits them into twice the parts,
# so that each part ends within about three minutes there too.
if(QV_SANITIZE)
  target_compile_definitions(soak_test PRIVATE QV_SANITIZED=1 QV_SOAK_PARTS=8)
endif()
qv_test_timeout(soak_test ${QV_RELIABILITY_TIMEOUT})
