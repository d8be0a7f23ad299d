# Writes the SOURCE.txt of the Windows zip and installer, which says where the
# corresponding source of everything in cfgview.exe is. Run by the build
# (cmake -P) every time, since it names the commit; the file is rewritten only
# when its text changes.
#
# In: OUTPUT, VERSION, SOURCE_DIR, QT_PREFIX, QSCINTILLA_PREFIX (the folders
# of scripts/windows-deps, each with the Debian source version it was built
# from in source-version).
execute_process(COMMAND git rev-parse HEAD
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT COMMIT)
  set(COMMIT unknown)
endif()
file(STRINGS ${QT_PREFIX}/source-version QT_SOURCE_VERSION LIMIT_COUNT 1)
file(STRINGS ${QSCINTILLA_PREFIX}/source-version QSCINTILLA_SOURCE_VERSION LIMIT_COUNT 1)
configure_file(${CMAKE_CURRENT_LIST_DIR}/SOURCE.txt.in ${OUTPUT} @ONLY)
