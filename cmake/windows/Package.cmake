# The Windows zip, made by `cpack` in the Windows build (scripts/package-windows
# makes the installer of the zip's own files): one folder,
# cfgview-<version>-win64, with cfgview.exe (stripped; static, it needs
# nothing beside it), the licence, the README, and SOURCE.txt, where the
# corresponding source of everything in the executable is.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

find_package(Qt6 REQUIRED COMPONENTS Core)
cmake_path(GET QScintilla_LIBRARY PARENT_PATH qscintilla_lib)
cmake_path(GET qscintilla_lib PARENT_PATH qscintilla_prefix)
add_custom_target(cfgview_source_text ALL
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_BINARY_DIR}/SOURCE.txt -DVERSION=${PROJECT_VERSION}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DQT_PREFIX=${QT6_INSTALL_PREFIX}
          -DQSCINTILLA_PREFIX=${qscintilla_prefix} -P ${CMAKE_CURRENT_LIST_DIR}/SourceText.cmake
  BYPRODUCTS ${CMAKE_BINARY_DIR}/SOURCE.txt
  VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/SOURCE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME cfgview)
set(CPACK_PACKAGE_FILE_NAME cfgview-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
