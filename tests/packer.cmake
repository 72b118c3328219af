# Tests of the chunk unpacker, the packer and the qvpack command.
qv_test(unpack_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/unpack_test.cpp LIBS qv_unpack)
qv_test(packer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/packer_test.cpp LIBS qv_packer qv_unpack)
# The command tests run the built qvpack.
add_dependencies(packer_test qvpack)
