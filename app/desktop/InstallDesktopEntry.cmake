# Run by `cmake --install`: the desktop entry names the installed program by
# its full path, so the desktop starts this very program whatever PATH holds,
# and the file manager lists it for ZIP files at once.
# In: KAVO_ENTRY_SOURCE (the entry with "Exec=kavo32 "), KAVO_ENTRY_BUILT (a
# file of the build to write it to), KAVO_BINDIR, KAVO_DATADIR (relative).
set(program "${CMAKE_INSTALL_PREFIX}/${KAVO_BINDIR}/kavo32")
if(program MATCHES "[ \t]")
  set(program "\"${program}\"")
endif()
file(READ "${KAVO_ENTRY_SOURCE}" entry)
string(REPLACE "\nExec=kavo32 " "\nExec=${program} " entry "${entry}")
file(WRITE "${KAVO_ENTRY_BUILT}" "${entry}")
set(applications "${CMAKE_INSTALL_PREFIX}/${KAVO_DATADIR}/applications")
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${KAVO_ENTRY_BUILT}")
# A package's own triggers do this for a staged (DESTDIR) installation.
find_program(update_database update-desktop-database)
if(update_database AND "$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${update_database}" -q "${applications}" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "update-desktop-database ${applications} failed: ${failed}")
  endif()
endif()
