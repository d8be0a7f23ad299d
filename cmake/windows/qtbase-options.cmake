# Initial cache for building qtbase as static libraries for 64-bit Windows:
# only what the program and its tests use (Core, Gui, Widgets, PrintSupport,
# Test; the Windows platform, styles and printers, the ico reader), with
# Debian's own Qt as the host tools.
set(BUILD_SHARED_LIBS OFF CACHE BOOL "")
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
set(QT_BUILD_EXAMPLES OFF CACHE BOOL "")
set(QT_BUILD_TESTS OFF CACHE BOOL "")
set(QT_BUILD_TOOLS_WHEN_CROSSCOMPILING OFF CACHE BOOL "")

foreach(feature
    sql network dbus concurrent xml opengl vulkan zstd icu glib
    # Debian's source leaves out the Wintab headers that tablet events need.
    tabletevent
    # Direct2D is only a paint engine of its own; the GDI font database is
    # what the program draws with. See qtbase-features.patch.
    direct2d
    jpeg gif
    # Windows draws the text through its own font database; FreeType would
    # only serve the offscreen platform, which nothing links.
    freetype
    system_zlib system_pcre2 system_png system_freetype system_harfbuzz
    system_doubleconversion system_libb2)
  set(FEATURE_${feature} OFF CACHE BOOL "")
endforeach()
# Parts of the modules above that neither the program, QScintilla nor the
# tests use: each one left out is files Qt does not compile and code the
# executable does not carry. QFileSystemWatcher, which follows the shown
# file, and QSettings, which QScintilla reads, stay. So do a few that Qt 6.4
# includes whatever the features: QToolBar and the QMainWindow it needs
# (widgets/compat/removed_api.cpp) and QInputDialog (the Vista style). So
# do QDateTimeEdit and the QCalendarWidget it needs, without which Qt offers
# no print dialog.
foreach(feature
    # Widgets and dialogs.
    graphicsview graphicseffect mdiarea dockwidget lcdnumber dial
    keysequenceedit toolbox undoview fontcombobox fontdialog colordialog wizard
    commandlinkbutton splashscreen columnview
    datawidgetmapper tablewidget errormessage
    # Text and images.
    textodfwriter textmarkdownreader textmarkdownwriter movie imageformat_ppm imageformat_xbm
    # Core and system.
    undocommand undostack undogroup systemtrayicon sessionmanager sharedmemory
    systemsemaphore mimetype xmlstream timezone jalalicalendar islamiccivilcalendar)
  set(FEATURE_${feature} OFF CACHE BOOL "")
endforeach()
foreach(feature widgets gui testlib png harfbuzz printsupport printer printdialog)
  set(FEATURE_${feature} ON CACHE BOOL "")
endforeach()
