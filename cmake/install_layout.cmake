# What `cmake --install` lays out (GNUInstallDirs): both programs and their decoder helper, the
# menu entry, the icon at every rendered size plus the drawing itself, the AppStream metainfo,
# the man pages and the batch program's bash completion.
include(GNUInstallDirs)

install(TARGETS druvenke druvenke-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The decoder helper, found by the programs at the same place relative to their own.
install(TARGETS druvenke-decoder RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/druvenke)

set(DRUVENKE_ID org.druvenke.Druvenke)
set(generated ${PROJECT_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${generated}/completion)
druvenke_format_lists(${PROJECT_SOURCE_DIR}/resources/${DRUVENKE_ID}.desktop.in
                      ${generated}/${DRUVENKE_ID}.desktop)
install(FILES ${generated}/${DRUVENKE_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/${DRUVENKE_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${DRUVENKE_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The metainfo and the man pages carry the project's version and release date, and with the
# rest the photo formats of the engine's table.
configure_file(${PROJECT_SOURCE_DIR}/resources/${DRUVENKE_ID}.metainfo.xml.in
               ${generated}/${DRUVENKE_ID}.metainfo.xml.in @ONLY)
druvenke_format_lists(${generated}/${DRUVENKE_ID}.metainfo.xml.in
                      ${generated}/${DRUVENKE_ID}.metainfo.xml)
install(FILES ${generated}/${DRUVENKE_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(pages)
foreach(page druvenke druvenke-batch)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1.in @ONLY)
  druvenke_format_lists(${PROJECT_BINARY_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND pages ${PROJECT_BINARY_DIR}/man/${page}.1)
endforeach()

# Where bash-completion looks for a command's completion when it is first completed.
druvenke_format_lists(${PROJECT_SOURCE_DIR}/resources/completion/druvenke-batch.in
                      ${generated}/completion/druvenke-batch)
install(FILES ${generated}/completion/druvenke-batch
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

add_custom_target(format_lists ALL DEPENDS
                  ${generated}/${DRUVENKE_ID}.desktop ${generated}/${DRUVENKE_ID}.metainfo.xml
                  ${generated}/completion/druvenke-batch ${pages})
# scripts/run builds the window alone, and `cmake --install` may follow it.
add_dependencies(druvenke format_lists)
