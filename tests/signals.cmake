# txtread in tmux ended by signals and by an I/O stop; SERIAL, since it waits on a real terminal.
qv_test(signals_test SERIAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/signals_test.cpp LIBS qv_testsupport qv_chunkdir)
add_dependencies(signals_test txtread issue10)
qv_test_timeout(signals_test ${QV_RELIABILITY_TIMEOUT})
