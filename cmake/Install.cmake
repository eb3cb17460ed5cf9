# Where everything goes in an installed tree (GNUInstallDirs: a packager moves
# the program with -DCMAKE_INSTALL_BINDIR=games), and the two places the game
# looks for its data there: the data folder seen from the program's own
# folder, so that a tree moved elsewhere (--prefix ~/.local) still finds it,
# and the data folder's full path as installed.
include(GNUInstallDirs)

set(KORVALEN_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/korvalen/dat)
cmake_path(ABSOLUTE_PATH KORVALEN_INSTALL_DATADIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           OUTPUT_VARIABLE korvalen_full_datadir)
file(RELATIVE_PATH korvalen_datadir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${korvalen_full_datadir})
target_compile_definitions(korvalen_platform PRIVATE
  KORVALEN_DATA_DIR_FROM_PROGRAM="${korvalen_datadir_from_bindir}"
  KORVALEN_INSTALLED_DATA_DIR="${korvalen_full_datadir}")

install(TARGETS korvalen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The whole generated data tree, folders included, but not the build's stamp.
install(DIRECTORY ${CMAKE_BINARY_DIR}/dat/ DESTINATION ${KORVALEN_INSTALL_DATADIR}
        PATTERN .generated EXCLUDE)

# The desktop's view of the game: its entry in the menu, its description for
# software centres and its manual page, all carrying the one id and version.
configure_file(dist/korvalen.desktop.in dist/${KORVALEN_APP_ID}.desktop @ONLY)
configure_file(dist/metainfo.xml.in dist/${KORVALEN_APP_ID}.metainfo.xml @ONLY)
configure_file(dist/korvalen.6.in dist/korvalen.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/${KORVALEN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/dist/${KORVALEN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/dist/korvalen.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The replay file's own type, which the desktop entry opens.
install(FILES dist/korvalen-replay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME korvalen.xml)
# The icons, drawn by the data generator at every size into a hicolor tree.
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
