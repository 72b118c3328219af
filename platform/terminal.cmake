# The terminal host of txtread: input decoder, cell renderer and the host over termios and terminfo.
include_guard(GLOBAL)
find_library(QV_TINFO_LIBRARY NAMES tinfo ncursesw ncurses REQUIRED)
find_path(QV_TERM_INCLUDE_DIR term.h PATH_SUFFIXES ncursesw ncurses REQUIRED)

add_library(qv_host_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/host_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_output.cpp)
qv_warnings(qv_host_terminal)
target_include_directories(qv_host_terminal PRIVATE ${QV_TERM_INCLUDE_DIR})
target_link_libraries(qv_host_terminal PUBLIC qv_platform qv_codepage PRIVATE ${QV_TINFO_LIBRARY})
