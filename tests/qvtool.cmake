# Tests of qvtool: its pieces on their own, and the command on the sample issue next to the real gfxread.
find_package(PNG REQUIRED)

qv_test(qvtool_units_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvtool_units_test.cpp LIBS qv_qvtool qv_testsupport)
add_dependencies(qvtool_units_test issue10)

qv_test(qvtool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvtool_test.cpp
        LIBS qv_testsupport qv_chunkdir qv_unpack qv_picdir qv_codepage PNG::PNG util)
add_dependencies(qvtool_test qvtool gfxread issue10)
