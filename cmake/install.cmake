# Installation in the layout a Linux desktop expects (XDG):
#   bin/varitask                                    the program (installed by src/cli)
#   lib/varitask/libvaritask_grading.so             the grading code, loaded to grade (src/grading)
#   share/varitask/                                 data/ as the program folder: the task blocks,
#                                                   the demo project, the help page, the pictures,
#                                                   fonts/ (the fonts drawn in, with their licence)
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

# The fonts every picture, PDF and answer sheet is drawn in (platform/program_fonts.cpp loads
# them from share/varitask/fonts), copied from Debian's fonts-liberation with its licence, so
# that an installed copy draws the same whatever fonts the machine has.
set(VARITASK_FONT_SOURCE /usr/share/fonts/truetype/liberation)
set(VARITASK_FONT_FILES LiberationSerif-Regular.ttf LiberationSerif-Bold.ttf LiberationSerif-Italic.ttf
    LiberationSerif-BoldItalic.ttf LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
list(TRANSFORM VARITASK_FONT_FILES PREPEND ${VARITASK_FONT_SOURCE}/ OUTPUT_VARIABLE font_paths)
install(FILES ${font_paths} DESTINATION ${CMAKE_INSTALL_DATADIR}/varitask/fonts)
install(FILES /usr/share/doc/fonts-liberation/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/varitask/fonts
        RENAME LICENSE)
