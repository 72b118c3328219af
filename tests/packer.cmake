# Tests of the chunk unpacker, the packer and the qvpack command.
qv_test(unpack_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/unpack_test.cpp LIBS qv_unpack)
qv_test(packer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/packer_test.cpp LIBS qv_packer qv_unpack)
# The command tests run the built qvpack: from QV_BIN_DIR, or where this build puts it when the test
# binary is started by hand.
add_dependencies(packer_test qvpack)
target_compile_definitions(packer_test PRIVATE QV_BUILD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
