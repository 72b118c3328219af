# The reader core: its rules as tables over small catalogues and texts, and its modes run
# in the text-mode reader booted on the headless host over a test issue of our own.
add_library(qv_coretest STATIC ${CMAKE_CURRENT_LIST_DIR}/core_fixture.cpp)
qv_warnings(qv_coretest)
target_link_libraries(qv_coretest PUBLIC qv_testsupport qv_packer qv_reader_txtread qv_platform)

qv_test(core_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_rules_test.cpp LIBS qv_coretest)
qv_test(core_modes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_modes_test.cpp LIBS qv_coretest)
