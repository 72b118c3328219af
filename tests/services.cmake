# Saving and the DOS shell, driven through the real programs on the headless host over a
# test issue of our own; a small program stands in for the command interpreter.
find_package(PNG REQUIRED)
add_library(qv_services_support STATIC ${CMAKE_CURRENT_LIST_DIR}/services_support.cpp)
qv_warnings(qv_services_support)
target_link_libraries(qv_services_support PUBLIC qv_testsupport qv_gfx_support qv_packer qv_unpack qv_chunkdir PNG::PNG)

add_executable(services_shell_probe ${CMAKE_CURRENT_LIST_DIR}/services_shell_probe.cpp)
qv_warnings(services_shell_probe)

foreach(topic save shell)
  qv_test(services_${topic}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/services_${topic}_test.cpp
          LIBS qv_services_support)
  add_dependencies(services_${topic}_test gfxread txtread services_shell_probe)
endforeach()
