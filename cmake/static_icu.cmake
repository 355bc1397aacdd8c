# Defines appdu_icu_static: ICU's static library with only the data that the
# code page conversions need, for a program that sets APPDU_STATIC_ICU on
# itself (the console report: its peak memory was mostly the shared
# libraries' resident pages). Linux only; needs pkg_check_modules(ICU ...)
# run first, for ICU's folders.
#
# libicudata.a holds all of ICU's data, some 30 MB; the items listed in
# platform/posix/icu_data_items.txt are taken out of it at build time by
# icu_data_subset.cmake. Everything else links the shared ICU, which the Qt
# window loads through Qt anyway.
find_library(APPDU_ICUUC_STATIC NAMES libicuuc.a HINTS ${ICU_LIBRARY_DIRS} NO_CACHE)
find_library(APPDU_ICUDATA_STATIC NAMES libicudata.a HINTS ${ICU_LIBRARY_DIRS} NO_CACHE)
find_program(APPDU_ICUPKG icupkg PATHS /usr/sbin)
find_program(APPDU_GENCCODE genccode PATHS /usr/sbin)
if(NOT APPDU_ICUUC_STATIC OR NOT APPDU_ICUDATA_STATIC OR NOT APPDU_ICUPKG OR NOT APPDU_GENCCODE
   OR NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "ICU's static libraries (libicu-dev), icupkg and genccode (icu-devtools) "
                      "or objcopy (binutils) are missing")
endif()
execute_process(COMMAND ${CMAKE_AR} t ${APPDU_ICUDATA_STATIC} OUTPUT_VARIABLE icu_data_member
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT icu_data_member MATCHES "^icudt[0-9]+[lbe]_dat\\.o$")
  message(FATAL_ERROR "${APPDU_ICUDATA_STATIC} does not hold one data object but: ${icu_data_member}")
endif()
set(icu_data_items ${PROJECT_SOURCE_DIR}/platform/posix/icu_data_items.txt)
set(icu_data_object ${PROJECT_BINARY_DIR}/icu-data/out/${icu_data_member})
add_custom_command(
  OUTPUT ${icu_data_object}
  COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DOBJCOPY=${CMAKE_OBJCOPY} -DICUPKG=${APPDU_ICUPKG}
          -DGENCCODE=${APPDU_GENCCODE} -DICUDATA_ARCHIVE=${APPDU_ICUDATA_STATIC} -DMEMBER=${icu_data_member}
          -DITEMS=${icu_data_items} -DWORK=${PROJECT_BINARY_DIR}/icu-data
          -P ${CMAKE_CURRENT_LIST_DIR}/icu_data_subset.cmake
  DEPENDS ${icu_data_items} ${CMAKE_CURRENT_LIST_DIR}/icu_data_subset.cmake ${APPDU_ICUDATA_STATIC}
  COMMENT "Taking the code page tables out of ICU's data")
set_source_files_properties(${icu_data_object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_library(appdu_icu_data STATIC EXCLUDE_FROM_ALL ${icu_data_object})
set_target_properties(appdu_icu_data PROPERTIES LINKER_LANGUAGE CXX)
add_library(appdu_icu_static INTERFACE)
target_include_directories(appdu_icu_static INTERFACE ${ICU_INCLUDE_DIRS})
target_link_libraries(appdu_icu_static INTERFACE ${APPDU_ICUUC_STATIC} appdu_icu_data ${CMAKE_DL_LIBS} m
                                                 Threads::Threads)
