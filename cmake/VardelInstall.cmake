# Installing like a desktop program. The program finds its modules, libraries,
# plug-ins, translations and manual in the directory of its real executable
# (/proc/self/exe), so everything of that kind goes into one program directory,
# <prefix>/lib/vardel, and <prefix>/bin holds relative symbolic links to the two
# executables. Plug-ins load only from a directory no one else can write; an
# installed program directory is owned by root (or by the installing user for a
# private prefix) and is not group- or world-writable.
include(GNUInstallDirs)

set(VARDEL_INSTALL_PROGRAM_DIR lib/vardel)
set(VARDEL_APP_ID org.vardel.Vardel)
set(desktop_dir ${PROJECT_SOURCE_DIR}/desktop)

install(TARGETS vardel-cli RUNTIME DESTINATION ${VARDEL_INSTALL_PROGRAM_DIR})
if(TARGET vardel)
  install(TARGETS vardel RUNTIME DESTINATION ${VARDEL_INSTALL_PROGRAM_DIR})
endif()
install(TARGETS rcpcv LIBRARY DESTINATION ${VARDEL_INSTALL_PROGRAM_DIR})
install(TARGETS SysExLibrary LIBRARY DESTINATION ${VARDEL_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${VARDEL_INSTALL_PROGRAM_DIR}
  PATTERN CMakeLists.txt EXCLUDE PATTERN *.py EXCLUDE)

foreach(program vardel vardel-cli)
  if(program STREQUAL vardel AND NOT TARGET vardel)
    continue()
  endif()
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(REMOVE \"\${bin}/${program}\")
    file(CREATE_LINK \"../${VARDEL_INSTALL_PROGRAM_DIR}/${program}\" \"\${bin}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${program} -> ../${VARDEL_INSTALL_PROGRAM_DIR}/${program}\")
  ")
endforeach()

install(FILES ${desktop_dir}/${VARDEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/vardel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VARDEL_APP_ID}.svg)
install(FILES ${desktop_dir}/${VARDEL_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${VARDEL_APP_ID}.xml)
install(FILES ${desktop_dir}/${VARDEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/vardel.1 ${desktop_dir}/vardel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB in the build folder makes the Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vardel developers <vardel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI sequencer with a Japanese and an English interface")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, timgm6mb-soundfont, qt6-translations-l10n")
include(CPack)
