# Failures travel as Result/Status: a public header (every .h of the libraries
# and programs: each folder of the tree but tests/, bench/ and build*/) may not
# declare
#  (a) an error out-parameter: a `QString*` parameter (not const) whose name is
#      or holds the word err, error(s), why or reason(s) (`error`, `whyNot`,
#      `err_text`); a QString* that carries a value (`text`) is left alone;
#  (b) a write that answers with a bare bool: a function returning bool whose
#      name starts with write, save, store or append, followed by a capital,
#      "_" or its "(" (`writeEntry`, `save`); `storesSpeakTimes` is no write.
# Such a routine returns `Status` or `Result<T>`. Lines are read one by one,
# after "//" comments are cut off: a declaration is expected to keep its
# return type, name and "(" on one line, as clang-format writes them.
#
# Usage:
#   cmake -DSOURCE=<tree> [-DEXTRA=<header>|<line>|<line>...] -P check_headers.cmake
#       EXTRA adds lines at the end of a header of the tree, to show that a
#       violation is caught (or that a legitimate form is not).
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE}/platform")
  message(FATAL_ERROR "SOURCE=${SOURCE} is not the top of this tree")
endif()

set(rule "failures must travel as Result/Status: no QString* error out-parameter "
         "(a name holding err, error, why or reason) and no bool-returning write "
         "(write..., save..., store..., append...) in a public header")
string(JOIN "" rule ${rule})

# The extra lines, keyed by their header.
set(extra_header "")
set(extra_lines "")
if(DEFINED EXTRA)
  string(REPLACE "|" ";" extra_parts "${EXTRA}")
  list(POP_FRONT extra_parts extra_header)
  set(extra_lines "${extra_parts}")
endif()

file(GLOB tops RELATIVE "${SOURCE}" "${SOURCE}/*")
set(headers)
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${SOURCE}/${top}" OR top MATCHES "^(tests|bench|build.*|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE}" "${SOURCE}/${top}/*.h")
  list(APPEND headers ${found})
endforeach()
list(SORT headers)
if(extra_header AND NOT extra_header IN_LIST headers)
  message(FATAL_ERROR "EXTRA names ${extra_header}, which is no public header of the tree")
endif()

set(out_param "(const[ \t]+)?QString[ \t]*\\*[ \t]*([A-Za-z_][A-Za-z0-9_]*)")
set(error_word "(^|_)(err|error|errors|why|reason|reasons)([^a-z]|$)")
set(error_word_camel "(Err|Error|Errors|Why|Reason|Reasons)([^a-z]|$)")
set(bool_write "(^|[^A-Za-z0-9_:])bool[ \t]+([A-Za-z_][A-Za-z0-9_]*::)*"
               "((write|save|store|append)([A-Z_][A-Za-z0-9_]*)?)[ \t]*\\(")
string(JOIN "" bool_write ${bool_write})

set(violations)
foreach(header IN LISTS headers)
  file(READ "${SOURCE}/${header}" text)
  # Semicolons and brackets mean something to CMake lists: take them out first.
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  if(header STREQUAL extra_header)
    list(APPEND lines ${extra_lines})
  endif()
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(STRIP "${code}" shown)
    string(REPLACE "@LB@" "[" shown "${shown}")
    string(REPLACE "@RB@" "]" shown "${shown}")
    string(REGEX MATCHALL "${out_param}" params "${code}")
    foreach(param IN LISTS params)
      string(REGEX MATCH "${out_param}" param "${param}")
      set(constant "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      if(constant)
        continue()  # read only: it carries nothing out
      endif()
      if(name MATCHES "${error_word}" OR name MATCHES "${error_word_camel}")
        list(APPEND violations "${header}:${number}: an error out-parameter (QString* ${name}): ${shown}")
      endif()
    endforeach()
    if(code MATCHES "${bool_write}")
      list(APPEND violations "${header}:${number}: a write that returns bool (${CMAKE_MATCH_3}): ${shown}")
    endif()
  endforeach()
endforeach()

list(LENGTH headers count)
message(STATUS "checked ${count} public headers")
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${rule}:\n  ${text}")
endif()
message(STATUS "failures travel as Result/Status in every public header")
