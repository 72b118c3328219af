# The issue builder qvbuild: the texts of "qv#10.txt" (library qv_texts) and, with the picture
# library, "qv#10.pic".
add_library(qv_texts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/build_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts_articles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts_lint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts_notation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts_screens.cpp)
qv_warnings(qv_texts)
# The builder packs its chunks and draws its pictures on threads (build_jobs.h).
find_package(Threads REQUIRED)
target_link_libraries(qv_texts PUBLIC qv_packer qv_unpack qv_codepage qv_chunkdir Threads::Threads)

add_executable(qvbuild ${CMAKE_CURRENT_LIST_DIR}/qvbuild.cpp)
qv_warnings(qvbuild)
# The picture library's file sorts after this one, so its presence is asked at generate time.
target_link_libraries(qvbuild PRIVATE qv_texts qv_picdir $<TARGET_NAME_IF_EXISTS:qv_pictures>)
target_compile_definitions(qvbuild PRIVATE $<$<TARGET_EXISTS:qv_pictures>:QV_HAVE_PICTURES=1>)
