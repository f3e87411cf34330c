# Writes a Windows installer's package code and its creation and last-saved
# times into its summary information, in place: the property set of the
# stream "\005SummaryInformation" (the revision number, property 9, a
# string; the times, properties 12 and 13, each a FILETIME). Each field
# keeps its size, so that nothing else in the file moves. The stream is
# found by its format identifier; a field whose type or size is not the one
# expected stops the build.
#
#   capitals_msi_summary(<msi> <{PACKAGE-CODE}> <unix-time>)

# The unsigned 32-bit little-endian number at byte ${at} of the hex dump.
function(capitals_msi_u32 hex at result)
  math(EXPR offset "${at} * 2")
  string(SUBSTRING "${hex}" ${offset} 8 bytes)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" bigEndian "${bytes}")
  math(EXPR value "0x${bigEndian}")
  set(${result} ${value} PARENT_SCOPE)
endfunction()

# Writes the bytes whose octal escapes are ${escapes} at byte ${at} of ${msi}.
function(capitals_msi_write msi at escapes)
  execute_process(COMMAND printf "${escapes}"
    COMMAND dd "of=${msi}" bs=1 "seek=${at}" conv=notrunc
    RESULTS_VARIABLE results ERROR_VARIABLE errors)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "${msi}: its summary information could not be written: ${errors}")
  endif()
endfunction()

function(capitals_msi_octal byte result)
  math(EXPR high "${byte} / 64")
  math(EXPR middle "(${byte} / 8) % 8")
  math(EXPR low "${byte} % 8")
  set(${result} "\\${high}${middle}${low}" PARENT_SCOPE)
endfunction()

function(capitals_msi_summary msi packageCode epoch)
  file(READ "${msi}" hex HEX)
  # FMTID_SummaryInformation {F29F85E0-4FF9-1068-AB91-08002B27B3D9}, as the
  # stream's header holds it, 28 bytes into the stream.
  string(FIND "${hex}" "e0859ff2f94f6810ab9108002b27b3d9" found)
  math(EXPR halfByte "${found} % 2")
  if(found EQUAL -1 OR halfByte EQUAL 1)
    message(FATAL_ERROR "${msi}: no summary information found")
  endif()
  math(EXPR stream "${found} / 2 - 28")
  math(EXPR at "${stream} + 44")
  capitals_msi_u32("${hex}" ${at} sectionOffset)
  math(EXPR section "${stream} + ${sectionOffset}")
  math(EXPR at "${section} + 4")
  capitals_msi_u32("${hex}" ${at} count)

  # The FILETIME of the Unix time: 100 ns steps since 1601-01-01, UTC.
  math(EXPR filetime "(${epoch} + 11644473600) * 10000000")
  set(timeBytes "")
  foreach(i RANGE 7)
    math(EXPR byte "(${filetime} >> (8 * ${i})) & 255")
    capitals_msi_octal(${byte} escape)
    string(APPEND timeBytes "${escape}")
  endforeach()
  set(codeBytes "")
  string(LENGTH "${packageCode}" codeLength)
  math(EXPR last "${codeLength} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${packageCode}" ${i} 1 character)
    string(HEX "${character}" byte)
    math(EXPR byte "0x${byte}")
    capitals_msi_octal(${byte} escape)
    string(APPEND codeBytes "${escape}")
  endforeach()

  set(written "")
  math(EXPR lastProperty "${count} - 1")
  foreach(i RANGE ${lastProperty})
    math(EXPR at "${section} + 8 + 8 * ${i}")
    capitals_msi_u32("${hex}" ${at} id)
    math(EXPR at "${at} + 4")
    capitals_msi_u32("${hex}" ${at} offset)
    math(EXPR value "${section} + ${offset}")
    capitals_msi_u32("${hex}" ${value} type)
    math(EXPR at "${value} + 4")
    if(id EQUAL 12 OR id EQUAL 13)
      # VT_FILETIME
      if(NOT type EQUAL 64)
        message(FATAL_ERROR "${msi}: summary property ${id} is of type ${type}, not a time")
      endif()
      capitals_msi_write("${msi}" ${at} "${timeBytes}")
      list(APPEND written ${id})
    elseif(id EQUAL 9)
      # VT_LPSTR: its length, the terminating zero included, then the bytes.
      capitals_msi_u32("${hex}" ${at} length)
      math(EXPR expected "${codeLength} + 1")
      if(NOT type EQUAL 30 OR NOT length EQUAL expected)
        message(FATAL_ERROR "${msi}: summary property 9 is not a package code of ${codeLength} characters")
      endif()
      math(EXPR at "${at} + 4")
      capitals_msi_write("${msi}" ${at} "${codeBytes}")
      list(APPEND written ${id})
    endif()
  endforeach()
  list(SORT written)
  if(NOT written STREQUAL "12;13;9")
    message(FATAL_ERROR "${msi}: the summary information lacks a package code or a time (has ${written})")
  endif()
endfunction()
