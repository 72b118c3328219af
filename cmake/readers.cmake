# Each program's logic library: the reader core, the input layer and the services, compiled
# once per program against that program's reader_config.h, together with that program's
# presentation (gfx/ or text/; both programs show the farewell screens of text/farewell.cpp
# and the title form of text/title_form.cpp). Where the two programs differ a file is
# picked per program; every list is spelled out.
set(QV_CORE_SOURCES
    core/catalogue.cpp
    core/commands.cpp
    core/list_rules.cpp
    core/main_menu.cpp
    core/menu_rules.cpp
    core/mode_loop.cpp
    core/pager.cpp
    core/pointer_motion.cpp
    core/reader_state.cpp
    core/screen_updates.cpp
    core/section_list.cpp
    core/text_format.cpp
    input/hit_zones.cpp
    input/mouse.cpp
    services/dos_shell.cpp
    services/quit.cpp
    services/save.cpp
    text/farewell.cpp
    text/title_form.cpp)
set(QV_TXTREAD_SOURCES
    core/list_screen_txt.cpp
    core/pager_txt.cpp
    core/reader_main_txt.cpp
    services/startup_txt.cpp
    text/text_screen.cpp
    text/widgets.cpp)
# gfx/picture_directory.cpp is the qv_picdir library, which the tools share.
set(QV_GFXREAD_SOURCES
    core/list_screen_gfx.cpp
    core/pager_gfx.cpp
    core/reader_main_gfx.cpp
    gfx/buttons.cpp
    gfx/display.cpp
    gfx/intro.cpp
    gfx/picture_store.cpp
    gfx/pictures.cpp
    gfx/screen_layout.cpp
    gfx/text_draw.cpp
    services/startup_gfx.cpp)
list(TRANSFORM QV_CORE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM QV_TXTREAD_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM QV_GFXREAD_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

add_library(qv_reader_txtread STATIC ${QV_CORE_SOURCES} ${QV_TXTREAD_SOURCES})
target_include_directories(qv_reader_txtread PUBLIC ${CMAKE_SOURCE_DIR}/txtread)
target_link_libraries(qv_reader_txtread PUBLIC qv_archive)

add_library(qv_reader_gfxread STATIC ${QV_CORE_SOURCES} ${QV_GFXREAD_SOURCES})
target_include_directories(qv_reader_gfxread PUBLIC ${CMAKE_SOURCE_DIR}/gfxread)
target_link_libraries(qv_reader_gfxread PUBLIC qv_archive qv_font qv_picdir)

foreach(t qv_reader_txtread qv_reader_gfxread)
  qv_logic(${t})
endforeach()
