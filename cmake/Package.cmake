# The Debian package, made by `cpack -G DEB` after a build configured with
# CFGVIEW_DEB=ON and CMAKE_INSTALL_PREFIX=/usr (see scripts/package).
set(CPACK_PACKAGE_NAME cfgview)
set(CPACK_PACKAGE_VENDOR "cfgview")
set(CPACK_PACKAGE_CONTACT "cfgview maintainers <maintainers@users.noreply.c-seed-d5d3f83a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the addresses and data of configuration files")
set(CPACK_PACKAGE_DESCRIPTION
    "cfgview opens a configuration file made of address and data lines, such as\n12 3F, and shows every line as read, the address part of each line and the\ndata part, in three boxes of one window. The bytes are shown exactly as they\nare in the file, and huge files load quickly.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which Debian ships apart from Qt's libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
