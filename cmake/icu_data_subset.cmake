# Makes an object file holding only the named items of ICU's data, under the
# symbol ICU's static library looks its data up by, from the system's
# libicudata.a (whose one member holds all of ICU's data, some 30 MB).
#
#   cmake -DAR=... -DOBJCOPY=... -DICUPKG=... -DGENCCODE=... -DICUDATA_ARCHIVE=libicudata.a
#         -DMEMBER=icudt72l_dat.o -DITEMS=items.txt -DWORK=dir -P icu_data_subset.cmake
#
# The object is WORK/out/MEMBER. ITEMS lists item names one a line, without
# the package prefix ("cnvalias.icu", "ibm-1386_P100-2001.cnv"); a name the
# data does not hold is an error.
foreach(variable AR OBJCOPY ICUPKG GENCCODE ICUDATA_ARCHIVE MEMBER ITEMS WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "icu_data_subset.cmake: ${variable} is not set")
  endif()
endforeach()

# icudt72l_dat.o: the package name (icudt72l, "l" for little-endian) and the
# entry point (icudt72, to which "_dat" is appended).
string(REGEX REPLACE "_dat\\.o$" "" package "${MEMBER}")
string(REGEX REPLACE "[lbe]$" "" entry "${package}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_QUIET
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed:\n${errors}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/full" "${WORK}/items" "${WORK}/out")
run("${AR}" x "${ICUDATA_ARCHIVE}" "${MEMBER}")
# The member's read-only data is the whole package, byte for byte.
run("${OBJCOPY}" -O binary -j .rodata "${MEMBER}" "full/${package}.dat")
run("${ICUPKG}" -x "${ITEMS}" -d items "full/${package}.dat")
run("${ICUPKG}" -tl -a "${ITEMS}" -s items new "out/${package}.dat")
# An object for the same machine as the library's own.
run("${GENCCODE}" -q -o -m "${MEMBER}" -e "${entry}" -d out "out/${package}.dat")
if(NOT EXISTS "${WORK}/out/${MEMBER}")
  message(FATAL_ERROR "genccode did not write ${WORK}/out/${MEMBER}")
endif()
