# `cmake --install` puts the two programs in <prefix>/bin, the manual where the help window
# looks for it (<prefix>/share/zedra/manual), a desktop entry for each program and the icon.
include(GNUInstallDirs)
# The desktop entries name the programs by their full path, which may hold none of the
# characters the entry rules reserve: such a prefix is refused before anything is installed.
install(CODE "
  set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  if(bin MATCHES \"[ \\t\\n\\\"'\\\\\\\\<>~|&;$*?#()`%]\")
    message(FATAL_ERROR \"Install prefix not usable in a desktop entry: \${CMAKE_INSTALL_PREFIX}\")
  endif()
")
install(TARGETS zdmain quendrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/manual DESTINATION ${CMAKE_INSTALL_DATADIR}/zedra)
install(FILES ${CMAKE_SOURCE_DIR}/share/icons/zedra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The entries name the installed programs by their full path (a prefix such as ~/.local/bin
# is not always on PATH); the prefix is the one given at install time.
foreach(program zdmain quendrel)
  install(CODE "
    set(EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/share/applications/${program}.desktop.in\"
                   \"${CMAKE_BINARY_DIR}/zedra-${program}.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/zedra-${program}.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  ")
endforeach()
