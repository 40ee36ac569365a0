# `cmake --install BUILD --prefix DIR` lays out the program folder (the desktop programs and every
# data file beside them) in DIR/lib/tavlo-webserver, the directory server in DIR/bin, and adds
# desktop entries, icons and AppStream metadata under DIR/share, so the programs show up in a
# desktop's menu and software centre. Where the program folder cannot be written (a system-wide
# install), each user's logs, caches and edited templates go to ~/.local/share/Tavlo_WebServer.
# Components: webserver (the desktop programs) and directory (the directory server).
include(GNUInstallDirs)
# lib/, not the multiarch library folder: these are programs, found by their desktop entries.
set(TAVLO_INSTALL_FOLDER lib/tavlo-webserver)

install(TARGETS Tavlo_WebServer search RUNTIME DESTINATION ${TAVLO_INSTALL_FOLDER}
        COMPONENT webserver)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVLO_INSTALL_FOLDER}
        COMPONENT webserver PATTERN CMakeLists.txt EXCLUDE)
foreach(size 256 32)
    set(icon ${CMAKE_SOURCE_DIR}/data/icons/tavlo.png)
    if(size EQUAL 32)
        set(icon ${CMAKE_SOURCE_DIR}/data/icons/tavlo-32.png)
    endif()
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tavlo-webserver.png COMPONENT webserver)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/example.tavlo.webserver.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/example.tavlo.webserver.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/example.tavlo.webserver.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT webserver)

install(TARGETS tavlo-directory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT directory)

# The entries name the program folder of this installation, known only once the prefix is; they
# are written under DESTDIR when a package is staged.
foreach(entry tavlo-webserver tavlo-search)
    install(CODE "
        set(TAVLO_PROGRAM_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${TAVLO_INSTALL_FOLDER}\")
        set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${entry}.desktop\")
        message(STATUS \"Installing: \${entry}\")
        configure_file(\"${CMAKE_SOURCE_DIR}/cmake/${entry}.desktop.in\" \"\${entry}\" @ONLY)
    " COMPONENT webserver)
endforeach()
