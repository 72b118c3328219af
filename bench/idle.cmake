# The idle and latency helpers: the busy-polling reference loop and the X11 key-to-screen timer.
add_executable(bench_busy_poll ${CMAKE_CURRENT_LIST_DIR}/busy_poll.cpp)
qv_warnings(bench_busy_poll)

find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(bench_x11_latency ${CMAKE_CURRENT_LIST_DIR}/x11_latency.cpp)
  qv_warnings(bench_x11_latency)
  target_link_libraries(bench_x11_latency PRIVATE X11::X11 X11::Xext)
endif()
