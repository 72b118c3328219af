# cmake --install: the two readers and the companion tool into bin/, their manual pages, the
# sample issue under share/ for reading from a folder of one's own, the desktop entries and
# icons, and the documentation that the manual pages refer to.
include(GNUInstallDirs)

install(TARGETS gfxread txtread qvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every page in docs/man (the readers' and the tool's); a page added later is picked up by
# the next build.
file(GLOB QV_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
install(FILES ${QV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The issue is built at build time; its "#" names cannot be outputs of a rule, so the two
# files are named here as plain paths in the build's issue10/ folder. The readers and qvtool
# look for them in share/zorbikan10 beside their bin/ (QV_DATA_FOLDER, the project's name).
install(FILES "${CMAKE_BINARY_DIR}/issue10/qv#10.txt" "${CMAKE_BINARY_DIR}/issue10/qv#10.pic"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

# The menu entries (txtread's runs in a terminal) and the icons that the build cuts from the
# issue's pictures, in the hicolor theme's sizes.
add_subdirectory(${CMAKE_SOURCE_DIR}/desktop ${CMAKE_BINARY_DIR}/desktop)
file(GLOB QV_DESKTOP_ENTRIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/*.desktop)
install(FILES ${QV_DESKTOP_ENTRIES} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS QV_ICON_SIZES)
  set(apps ${size}x${size}/apps)
  list(TRANSFORM QV_ICON_NAMES PREPEND ${QV_ICON_DIR}/${apps}/ OUTPUT_VARIABLE icons)
  list(TRANSFORM icons APPEND .png)
  install(FILES ${icons} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${apps})
endforeach()

# The documentation, laid out as in the sources so that the README's links hold:
# share/doc/zorbikan10/README.md, LICENSE and docs/*.md.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB QV_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${QV_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
