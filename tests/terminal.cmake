# The terminal host: the input decoder and the renderer as tables, and a probe program
# driven in tmux.
if(NOT QV_WITH_TERMINAL)
  return()
endif()

# A small program on the terminal host that the tmux tests drive.
add_executable(terminal_probe terminal_probe.cpp)
qv_warnings(terminal_probe)
target_link_libraries(terminal_probe PRIVATE qv_host_terminal)

qv_test(terminal_test SERIAL SOURCES terminal_test.cpp LIBS qv_host_terminal)
target_compile_definitions(terminal_test PRIVATE QV_TERMINAL_PROBE="$<TARGET_FILE:terminal_probe>")
add_dependencies(terminal_test terminal_probe)
