# Start-up chains of both programs, driven on the headless host; the archive's loading.
add_library(qv_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/run_program.cpp ${CMAKE_CURRENT_LIST_DIR}/fixture_issue.cpp)
qv_warnings(qv_testsupport)
target_link_libraries(qv_testsupport PUBLIC qv_packer qv_chunkdir)

qv_test(startup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp LIBS qv_testsupport)
add_dependencies(startup_test gfxread txtread)

qv_test(archive_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_test.cpp LIBS qv_testsupport qv_archive qv_platform)
