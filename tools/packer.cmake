# The chunk packer library and qvpack, the command that packs, unpacks and tells what a packed file holds.
add_library(qv_packer STATIC ${CMAKE_CURRENT_LIST_DIR}/packer.cpp)
qv_warnings(qv_packer)

add_executable(qvpack ${CMAKE_CURRENT_LIST_DIR}/qvpack.cpp)
qv_warnings(qvpack)
target_link_libraries(qvpack PRIVATE qv_packer qv_unpack)
