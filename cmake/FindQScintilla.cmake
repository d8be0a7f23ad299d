# Finds QScintilla built for Qt 6 (Debian: libqscintilla2-qt6-dev, or the
# static Windows build of scripts/windows-deps), which ships no CMake package
# of its own. Defines QScintilla::QScintilla.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
# Debian's QScintilla prints through Qt's print support; the Windows one is
# built without it.
find_package(Qt6 QUIET COMPONENTS PrintSupport)
get_target_property(_qt_include_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)

find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS ${_qt_include_dirs}
  PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6 qscintilla2_qt6d)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION "${QScintilla_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QScintilla_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets;$<TARGET_NAME_IF_EXISTS:Qt6::PrintSupport>")
endif()
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
