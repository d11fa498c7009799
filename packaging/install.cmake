# Install rules: the app, its desktop entry (which declares the URL scheme
# "tolva" to the desktop) and its icons in the hicolor theme. The entry and
# the icons are named after the application identifier, as the desktop
# matches a running GtkApplication to its entry by that name. Read once
# every folder of the build has been (see src/shell/gtk/CMakeLists.txt).
include(GNUInstallDirs)

set(TOLVA_APP_ID org.tolva.TolvaApp)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(icons ${CMAKE_SOURCE_DIR}/config/icons)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

if(TARGET tolva)
  install(TARGETS tolva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(TOLVA_EXECUTABLE tolva)
configure_file(${packaging}/${TOLVA_APP_ID}.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${TOLVA_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TOLVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${icons}/32x32.png DESTINATION ${hicolor}/32x32/apps RENAME ${TOLVA_APP_ID}.png)
install(FILES ${icons}/128x128.png DESTINATION ${hicolor}/128x128/apps RENAME ${TOLVA_APP_ID}.png)
install(FILES ${icons}/128x128@2x.png DESTINATION ${hicolor}/128x128@2/apps
        RENAME ${TOLVA_APP_ID}.png)

if(TARGET tolva)
  include(${packaging}/package.cmake)
endif()
