# The player's README that each package carries in place of the project's:
# how to start the program, how to play, the keys, how to quit on that
# system, where its manual page is, and where its licence is. One template,
# docs/player_readme.in, with the parts that differ by package:
#
#   windows  README.txt in the Windows zip (CR LF line endings, no manual page)
#   msi      README.txt that the Windows installer puts beside the program
#            (as the zip's, started from the Start menu)
#   linux    README.md in the static Linux tarballs (the page is capitals.6)
#   deb      README.md in /usr/share/doc/capitals of the .deb
#   install  README.md in share/doc/capitals of `cmake --install`
#
# Each names only files that its package holds. The text depends on the
# version alone, never on a folder or a time, so the packages stay the same
# bytes.
#
#   capitals_player_readme(<package> <output>)

set(CAPITALS_POSIX_QUIT [=[
- Ctrl+C ends it at once.
- Ctrl+\ ends it at once too (the quit signal, which may leave a core file
  where core files are enabled).
- Closing the terminal ends it.
- Ctrl+Z suspends it; `fg` brings it back and repaints the screen.

On every way out the terminal is put back as it was, and what was printed
stays on the screen.]=])

# The manual page where `man capitals` finds it.
set(CAPITALS_MAN_CAPITALS [=[

Manual page
-----------

More on the keys, on answers read from a file, and on the exit status:
`man capitals`.
]=])

function(capitals_player_readme package output)
  set(READ_CONSOLE terminal)
  set(READ_QUIT "${CAPITALS_POSIX_QUIT}")
  set(READ_MANUAL "")
  set(newlines UNIX)
  if(package STREQUAL "windows" OR package STREQUAL "msi")
    set(READ_CONSOLE "Windows console")
    set(newlines CRLF)
    set(READ_START [=[
Unpack the zip, open its folder and double-click capitals.exe: it starts in
a console window. Or, in a Command Prompt in that folder, type capitals.exe
and press Enter (.\capitals.exe in PowerShell). It needs 64-bit Windows and
nothing else.

This program is tested under Wine on Linux; it has not been tried on
Windows itself.]=])
    if(package STREQUAL "msi")
      set(READ_START [=[
Open the Start menu and choose Capitals: the program starts in a console
window. Or, in a Command Prompt, type "%ProgramFiles%\capitals\capitals.exe"
and press Enter. It needs 64-bit Windows and nothing else.

To remove it, choose capitals in Settings, Apps (Apps & features), then
Uninstall.

This program is tested under Wine on Linux; it has not been tried on
Windows itself.]=])
    endif()
    set(READ_QUIT [=[
- Ctrl+C or Ctrl+Break ends it at once.
- Closing the console window ends it.]=])
    set(READ_LICENCE [=[
capitals is free software under the MIT licence, which is in LICENSE.txt
beside this README.]=])
  elseif(package STREQUAL "linux")
    set(READ_START [=[
In a terminal, in this folder, type

    ./capitals

The program needs no library at all: it runs on any Linux for its
processor. To start it from anywhere as `capitals`, copy it into a folder
on your PATH.]=])
    set(READ_MANUAL [=[

Manual page
-----------

More on the keys, on answers read from a file, and on the exit status:

    man -l capitals.6
]=])
    set(READ_LICENCE [=[
capitals is free software under the MIT licence, which is in LICENSE beside
this README.]=])
  elseif(package STREQUAL "deb")
    set(READ_START [=[
Type `capitals` in a terminal. The program is /usr/games/capitals, on the
users' PATH but not on root's: as root, type /usr/games/capitals.]=])
    set(READ_MANUAL "${CAPITALS_MAN_CAPITALS}")
    set(READ_LICENCE [=[
capitals is free software under the MIT licence, which is in the file
copyright beside this README. What changed in each version is in
changelog.gz.]=])
  elseif(package STREQUAL "install")
    if(CAPITALS_INSTALL_PROGRAMDIR STREQUAL "${CMAKE_INSTALL_BINDIR}")
      set(READ_START "Type `capitals` in a terminal.")
    else()
      set(READ_START [=[
Type `capitals` in a terminal. It is installed in the FOLDER/ folder of the
install's prefix: where that folder is not on the PATH (on Debian, games/
is not on root's), type the program's whole path.]=])
      string(REPLACE FOLDER "${CAPITALS_INSTALL_PROGRAMDIR}" READ_START "${READ_START}")
    endif()
    set(READ_MANUAL "${CAPITALS_MAN_CAPITALS}")
    set(READ_LICENCE [=[
capitals is free software under the MIT licence, which is in LICENSE beside
this README. What changed in each version is in NEWS.]=])
  else()
    message(FATAL_ERROR "capitals_player_readme: no package ${package}")
  endif()
  # The line endings of the parts too: configure_file gives its own to the
  # template's lines only.
  if(newlines STREQUAL "CRLF")
    foreach(part READ_START READ_QUIT READ_MANUAL READ_LICENCE)
      string(REPLACE "\n" "\r\n" ${part} "${${part}}")
    endforeach()
  endif()
  # A document's mode, whatever the template's (a checkout or an archive
  # made under umask 002 gives it 0664).
  configure_file(${PROJECT_SOURCE_DIR}/docs/player_readme.in ${output}
    @ONLY NEWLINE_STYLE ${newlines} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
