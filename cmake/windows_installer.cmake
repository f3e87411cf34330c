# Makes the Windows installer OUTPUT (capitals-VERSION-win64.msi) with wixl
# from the WiX source WXS: the program PROGRAM, stripped as the zip's is, the
# player's README README and the licence LICENCE, installed per machine into
# Program Files\capitals with a Start-menu shortcut (packaging/windows/).
#
#   cmake -D WIXL=... -D STRIP=... -D WXS=... -D PROGRAM=... -D README=... -D LICENCE=...
#         -D VERSION=... -D MANUFACTURER=... -D EPOCH=... -D OUTPUT=... -P windows_installer.cmake
#
# The same files give the same bytes:
# - the product code comes from the version, and the package code from the
#   version and the three files, so that another version is another product
#   and other files are another package;
# - the program's link time and the files' times inside the cabinet are
#   SOURCE_DATE_EPOCH (the environment's when set, else EPOCH, the one the
#   configure chose), in UTC;
# - wixl writes the time of its run as the package's creation and last-saved
#   times and a random package code (it takes neither from the WiX source nor
#   from SOURCE_DATE_EPOCH): the three fields, of fixed sizes in the
#   package's summary information, are written over with SOURCE_DATE_EPOCH
#   and the package code (msi_summary.cmake).
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()
# strip writes the program's link time as SOURCE_DATE_EPOCH, when set, as
# cpack's strip does for the zip: the installer's capitals.exe is the zip's.
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
if(NOT WIXL)
  message(FATAL_ERROR "The Windows installer needs wixl (Debian's package wixl, from msitools), which was not found")
endif()

function(capitals_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Windows installer: `${ARGN}` failed")
  endif()
endfunction()

set(stage "${OUTPUT}.folder")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY_FILE "${PROGRAM}" "${stage}/capitals.exe")
capitals_run("${STRIP}" "${stage}/capitals.exe")
file(COPY_FILE "${README}" "${stage}/README.txt")
file(COPY_FILE "${LICENCE}" "${stage}/LICENSE.txt")
set(files "${stage}/capitals.exe" "${stage}/README.txt" "${stage}/LICENSE.txt")
capitals_run(${CMAKE_COMMAND} -E env TZ=UTC0 touch -d "@${EPOCH}" ${files})

# Fixed names under the project's own namespace, so that the codes depend
# on what they name and nothing else.
set(namespace 2f7c9b1e-84d3-5a60-b1e4-3c8d6a9f0e52)
string(UUID productCode NAMESPACE ${namespace} NAME "capitals product ${VERSION}" TYPE SHA1 UPPER)
set(contents "capitals package ${VERSION}")
foreach(file IN LISTS files)
  file(SHA256 "${file}" sum)
  string(APPEND contents " ${sum}")
endforeach()
string(UUID packageCode NAMESPACE ${namespace} NAME "${contents}" TYPE SHA1 UPPER)

file(REMOVE "${OUTPUT}")
# wixl takes the files' names, as the WiX source gives them, in the folder
# it runs in.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 "${WIXL}" --arch x64
    -D "Version=${VERSION}" -D "ProductCode=${productCode}" -D "PackageCode=${packageCode}"
    -D "Manufacturer=${MANUFACTURER}" -o "${OUTPUT}" "${WXS}"
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Windows installer: wixl failed on ${WXS}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/msi_summary.cmake)
capitals_msi_summary("${OUTPUT}" "{${packageCode}}" "${EPOCH}")
file(REMOVE_RECURSE "${stage}")
message(STATUS "Made ${OUTPUT}")
