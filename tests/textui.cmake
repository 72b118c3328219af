# The text-mode presentation, the hit zones of both readers and quitting, tested in a
# machine booted in the test process (and the quit sequence as a program of its own).
add_library(qv_textui_support STATIC ${CMAKE_CURRENT_LIST_DIR}/textui_support.cpp)
qv_warnings(qv_textui_support)
target_link_libraries(qv_textui_support PUBLIC qv_platform)

qv_test(textui_screen_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_screen_test.cpp
        LIBS qv_reader_txtread qv_textui_support qv_platform)
qv_test(textui_widgets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_widgets_test.cpp
        LIBS qv_reader_txtread qv_textui_support qv_testsupport qv_platform)
qv_test(textui_zones_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_zones_test.cpp
        LIBS qv_reader_txtread qv_textui_support qv_platform)

# The graphical reader's zones: the input layer compiled against its constants alone,
# so that the test does not wait for the rest of its presentation.
add_library(qv_textui_gfx_input STATIC ${CMAKE_SOURCE_DIR}/input/hit_zones.cpp ${CMAKE_SOURCE_DIR}/input/mouse.cpp
            ${CMAKE_SOURCE_DIR}/core/reader_state.cpp)
target_include_directories(qv_textui_gfx_input PUBLIC ${CMAKE_SOURCE_DIR}/gfxread)
qv_logic(qv_textui_gfx_input)
target_link_libraries(qv_textui_gfx_input PUBLIC qv_platform)
qv_test(textui_gfx_zones_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_zones_test.cpp
        LIBS qv_textui_gfx_input qv_textui_support qv_platform)
target_compile_definitions(textui_gfx_zones_test PRIVATE QV_GRAPHICAL_ZONES)

add_executable(textui_quit_probe ${CMAKE_CURRENT_LIST_DIR}/textui_quit_probe.cpp)
qv_warnings(textui_quit_probe)
target_link_libraries(textui_quit_probe PRIVATE qv_reader_txtread qv_platform)
add_executable(textui_gfx_quit_probe ${CMAKE_CURRENT_LIST_DIR}/textui_gfx_quit_probe.cpp)
qv_warnings(textui_gfx_quit_probe)
target_link_libraries(textui_gfx_quit_probe PRIVATE qv_reader_gfxread qv_platform)
qv_test(textui_quit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_quit_test.cpp LIBS qv_testsupport qv_platform)
add_dependencies(textui_quit_test textui_quit_probe textui_gfx_quit_probe)

qv_test(textui_save_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textui_save_test.cpp LIBS qv_reader_txtread qv_platform)
