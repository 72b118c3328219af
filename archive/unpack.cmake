# The chunk unpacker, a library of its own so that tools and tests can use it without the archive.
add_library(qv_unpack STATIC ${CMAKE_CURRENT_LIST_DIR}/unpack.cpp)
qv_logic(qv_unpack)
