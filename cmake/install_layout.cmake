# What `cmake --install` lays out (GNUInstallDirs): both programs, the menu entry, the icon at
# every rendered size plus the drawing itself, the AppStream metainfo, the man pages and the
# batch program's bash completion.
include(GNUInstallDirs)

install(TARGETS druvenke druvenke-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(DRUVENKE_ID org.druvenke.Druvenke)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${DRUVENKE_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/${DRUVENKE_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${DRUVENKE_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The metainfo and the man pages carry the project's version and release date.
configure_file(${PROJECT_SOURCE_DIR}/resources/${DRUVENKE_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/resources/${DRUVENKE_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/resources/${DRUVENKE_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(page druvenke druvenke-batch)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Where bash-completion looks for a command's completion when it is first completed.
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/druvenke-batch
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
