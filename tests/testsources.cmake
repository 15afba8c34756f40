# lexiphon_require_sources(<folder> <source>...): a test source that is listed
# but missing (a renamed or deleted file) stops the configure, so no test is
# dropped without notice.
function(lexiphon_require_sources folder)
  foreach(src ${ARGN})
    if(NOT EXISTS ${folder}/${src})
      message(FATAL_ERROR "test source ${src} is listed but missing in ${folder}")
    endif()
  endforeach()
endfunction()

# Script mode, for the test of this rule: cmake -DFOLDER=... -DSOURCES=a,b -P this file
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED FOLDER)
  string(REPLACE "," ";" sources "${SOURCES}")
  lexiphon_require_sources(${FOLDER} ${sources})
endif()
