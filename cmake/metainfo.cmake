# The AppStream metainfo that software centres list the program by, made by
# the configure from packaging/linux/capitals.metainfo.xml.in with the
# releases taken from NEWS: each heading "capitals 1.2.0 (2026-12-10)" is a
# release of that version and day, the paragraphs under it its description's
# paragraphs, and its "* " items (with their indented lines) a list.
#
#   capitals_metainfo(<news> <template> <output>)

# The releases of NEWS as AppStream <release> elements, newest first as NEWS
# has them.
function(capitals_metainfo_releases news result)
  file(READ "${news}" text)
  # The semicolons and brackets stand aside while the text is a CMake list
  # of lines, which they would cut or join.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "[" "@OPEN@" text "${text}")
  string(REPLACE "]" "@CLOSE@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(xml "")
  set(open "")      # the element being filled: "", p or li
  set(words "")     # its text so far
  set(inList OFF)
  set(inRelease OFF)
  # Ends the paragraph or item being filled: its text as XML, without the
  # backquotes that mark commands.
  macro(capitals_flush)
    if(open)
      string(STRIP "${words}" words)
      string(REPLACE "&" "&amp;" words "${words}")
      string(REPLACE "<" "&lt;" words "${words}")
      string(REPLACE ">" "&gt;" words "${words}")
      string(REPLACE "`" "" words "${words}")
      if(open STREQUAL "p")
        string(APPEND xml "        <p>${words}</p>\n")
      else()
        string(APPEND xml "          <li>${words}</li>\n")
      endif()
    endif()
    set(open "")
    set(words "")
  endmacro()
  macro(capitals_end_list)
    capitals_flush()
    if(inList)
      string(APPEND xml "        </ul>\n")
      set(inList OFF)
    endif()
  endmacro()
  macro(capitals_end_release)
    capitals_end_list()
    if(inRelease)
      string(APPEND xml "      </description>\n    </release>\n")
      set(inRelease OFF)
    endif()
  endmacro()

  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      capitals_end_release()
      string(APPEND xml "    <release version=\"${CMAKE_MATCH_1}\" date=\"${CMAKE_MATCH_2}\">\n      <description>\n")
      set(inRelease ON)
    elseif(NOT inRelease OR line MATCHES "^[ \t]*$")
      capitals_flush()
    elseif(line MATCHES "^\\* (.*)$")
      capitals_flush()
      if(NOT inList)
        string(APPEND xml "        <ul>\n")
        set(inList ON)
      endif()
      set(open li)
      set(words "${CMAKE_MATCH_1}")
    elseif(open)
      # A word cut at its hyphen at the end of a line is one word.
      string(STRIP "${line}" line)
      if(words MATCHES "[A-Za-z]-$")
        string(APPEND words "${line}")
      else()
        string(APPEND words " ${line}")
      endif()
    else()
      capitals_end_list()
      set(open p)
      set(words "${line}")
    endif()
  endforeach()
  capitals_end_release()
  string(REPLACE "@SEMICOLON@" ";" xml "${xml}")
  string(REPLACE "@OPEN@" "[" xml "${xml}")
  string(REPLACE "@CLOSE@" "]" xml "${xml}")
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(${result} "${xml}" PARENT_SCOPE)
endfunction()

function(capitals_metainfo news template output)
  capitals_metainfo_releases("${news}" METAINFO_RELEASES)
  configure_file("${template}" "${output}" @ONLY NEWLINE_STYLE UNIX
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
