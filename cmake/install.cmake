# Installation in the layout a Linux desktop expects (XDG):
#   bin/varitask                                    the program (installed by src/cli)
#   share/varitask/                                 data/ as the program folder: the task blocks,
#                                                   the demo project, the help page, the pictures
#   share/applications/varitask.desktop             the menu entry
#   share/icons/hicolor/{64x64,scalable}/apps/      the icon
# The program finds share/varitask beside its own bin/ folder, so an installed copy needs no
# source tree, wherever the prefix is.

install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/varitask)

install(FILES data/pictures/varitask.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES desktop/varitask.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The menu entry names the program by its full path, which is known only at install time
# (cmake --install --prefix P may choose another prefix than the one configured).
install(CODE "
    set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/varitask\")
    file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/desktop/varitask.desktop.in\" text)
    string(REPLACE \"@VARITASK_PROGRAM@\" \"\${program}\" text \"\${text}\")
    file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/varitask.desktop\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
         FILES \"${CMAKE_CURRENT_BINARY_DIR}/varitask.desktop\")
")
