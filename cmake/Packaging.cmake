# Debian packages (scripts/package.sh builds them): tavlo-webserver, the desktop programs with
# their data, and tavlo-directory, the directory server as a system service. Configure with
# -DTAVLO_PACKAGING=ON (prefix /usr) and run `cpack -G DEB` in the build folder.
option(TAVLO_PACKAGING "Install system files (service, defaults, docs) for Debian packages" OFF)
if(NOT TAVLO_PACKAGING)
    return()
endif()

set(TAVLO_MAINTAINER "Tavlo WebServer developers <developers@tavlo.example>")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})
find_program(TAVLO_GZIP gzip REQUIRED)
find_program(TAVLO_HELP2MAN help2man REQUIRED)

# Each package's changelog (one entry, the version built) and copyright.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(docs "")
foreach(package tavlo-webserver tavlo-directory)
    file(WRITE ${staged}/${package}/changelog
         "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}.\n\n"
         " -- ${TAVLO_MAINTAINER}  ${changelog_date}\n")
    add_custom_command(OUTPUT ${staged}/${package}/changelog.gz
        COMMAND ${TAVLO_GZIP} -9nf ${staged}/${package}/changelog
        DEPENDS ${staged}/${package}/changelog VERBATIM)
    list(APPEND docs ${staged}/${package}/changelog.gz)
endforeach()

# The directory server's manual page, made from its --help.
add_custom_command(OUTPUT ${staged}/tavlo-directory.1.gz
    COMMAND ${TAVLO_HELP2MAN} --no-info --section=1
            --name=server\ directory\ of\ Tavlo\ WebServer
            --output=${staged}/tavlo-directory.1 $<TARGET_FILE:tavlo-directory>
    COMMAND ${TAVLO_GZIP} -9nf ${staged}/tavlo-directory.1
    DEPENDS tavlo-directory VERBATIM)
add_custom_target(tavlo_package_docs ALL DEPENDS ${docs} ${staged}/tavlo-directory.1.gz)

install(FILES ${staged}/tavlo-webserver/changelog.gz ${packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlo-webserver COMPONENT webserver)
install(FILES ${staged}/tavlo-directory/changelog.gz ${packaging}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavlo-directory COMPONENT directory)
install(FILES ${staged}/tavlo-directory.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT directory)
install(FILES ${packaging}/tavlo-directory.service DESTINATION /lib/systemd/system
        COMPONENT directory)
install(FILES ${packaging}/tavlo-directory.default DESTINATION /etc/default
        RENAME tavlo-directory COMPONENT directory)

set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON) # the desktop entries name the installed program folder
set(CPACK_PACKAGE_NAME tavlo-webserver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAVLO_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL webserver directory)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")

set(CPACK_DEBIAN_WEBSERVER_PACKAGE_NAME tavlo-webserver)
set(CPACK_DEBIAN_WEBSERVER_PACKAGE_SECTION httpd)
# setcap in the postinst, the MIME database (content types of answers); the browser opener the
# programs hand pages to.
set(CPACK_DEBIAN_WEBSERVER_PACKAGE_DEPENDS "libcap2-bin, shared-mime-info")
set(CPACK_DEBIAN_WEBSERVER_PACKAGE_RECOMMENDS "xdg-utils")
# The first line is the synopsis; CPack indents the others.
set(CPACK_COMPONENT_WEBSERVER_DESCRIPTION
   "personal web server for the desktop
Tavlo WebServer serves one folder of your disk to ordinary browsers, keeps its
own file list and home page up to date, accepts uploads from other copies of
itself and shows everything it does in an administration window. Servers find
each other through a server directory (package tavlo-directory); the search
tool looks for a file on every listed server.")
set(CPACK_DEBIAN_WEBSERVER_PACKAGE_CONTROL_EXTRA ${packaging}/webserver/postinst)
set(CPACK_DEBIAN_WEBSERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_DIRECTORY_PACKAGE_NAME tavlo-directory)
set(CPACK_DEBIAN_DIRECTORY_PACKAGE_SECTION net)
# The store's database drivers are plugins, which dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_DIRECTORY_PACKAGE_DEPENDS "init-system-helpers (>= 1.52), libqt6sql6-sqlite")
set(CPACK_DEBIAN_DIRECTORY_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_COMPONENT_DIRECTORY_DESCRIPTION
   "server directory of Tavlo WebServer
tavlo-directory lists the Tavlo WebServer servers of a LAN or a site: servers
add themselves with /add.htm, the directory lists those that answer at
/list.htm, and the desktop programs read that list. It can also publish a
signed release for the servers' update check. It runs as a hardened systemd
service (tavlo-directory.service); /etc/default/tavlo-directory sets its
address.")
set(CPACK_DEBIAN_DIRECTORY_PACKAGE_CONTROL_EXTRA
    ${packaging}/directory/postinst ${packaging}/directory/prerm ${packaging}/directory/postrm
    ${packaging}/directory/conffiles)
set(CPACK_DEBIAN_DIRECTORY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
