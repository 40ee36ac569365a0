# `cmake --install BUILD --prefix DIR` lays out the program folder (the programs and every data
# file beside them) in DIR/lib/tavlo-webserver and adds desktop entries and the icon under
# DIR/share, so the programs show up in a desktop's menu. The server writes its logs and caches
# into its program folder: install where the user can write, e.g. --prefix ~/.local.
include(GNUInstallDirs)
set(TAVLO_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/tavlo-webserver)

install(TARGETS Tavlo_WebServer search tavlo-directory RUNTIME DESTINATION ${TAVLO_INSTALL_FOLDER})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVLO_INSTALL_FOLDER}
        PATTERN CMakeLists.txt EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/tavlo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME tavlo-webserver.png)

# The entries name the program folder of this installation, known only once the prefix is.
foreach(entry tavlo-webserver tavlo-search)
    install(CODE "
        set(TAVLO_PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${TAVLO_INSTALL_FOLDER}\")
        set(entry \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${entry}.desktop\")
        message(STATUS \"Installing: \${entry}\")
        configure_file(\"${CMAKE_SOURCE_DIR}/cmake/${entry}.desktop.in\" \"\${entry}\" @ONLY)
    ")
endforeach()
