# Checks the link graph of the build against the layering rules:
#  - a library without a window (every project library except the *_ui ones,
#    platform_media and the window programs) never reaches Qt Widgets, Gui or
#    Multimedia, directly or through another library;
#  - the command line (cli_core, lexiphon-cli) never reaches a window library.
#
# Usage:
#   cmake -DSOURCE=<tree> -DSCRATCH=<folder> -P check_layering.cmake
#       configures the tree into the scratch folder (never the live build) with
#       --graphviz and writes <scratch>/deps.dot
#   cmake -DDOT=<file> [-DEXTRA_EDGES=a->b,c->d] -P check_layering.cmake
#       checks a graph; EXTRA_EDGES adds links, to show that a violation is caught
cmake_minimum_required(VERSION 3.25)

if(DEFINED SOURCE)
  file(REMOVE_RECURSE "${SCRATCH}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}/tree" -G Ninja
            -DLEXIPHON_BUILD_TESTS=OFF -DLEXIPHON_BUILD_BENCH=OFF
            "--graphviz=${SCRATCH}/graph/deps.dot"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the scratch tree failed:\n${err}")
  endif()
  file(COPY_FILE "${SCRATCH}/graph/deps.dot" "${SCRATCH}/deps.dot")
  return()
endif()

set(window_libs_regex "(_ui|^platform_media)$")
set(forbidden_qt Qt6::Widgets Qt6::Gui Qt6::Multimedia)
set(command_line cli_core lexiphon-cli)

# Brackets and semicolons mean something to CMake lists: take them out first.
file(READ "${DOT}" text)
string(REPLACE ";" "" text "${text}")
string(REPLACE "[" "<" text "${text}")
string(REPLACE "]" ">" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(libraries)
set(nodes)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *\"node[0-9]+\" < label = \"([^\"]+)\", shape = ([a-z]+) >")
    set(name "${CMAKE_MATCH_1}")
    set(shape "${CMAKE_MATCH_2}")
    list(APPEND nodes "${name}")
    if(NOT name MATCHES "::" AND shape MATCHES "octagon|pentagon|hexagon")
      list(APPEND libraries "${name}")
    endif()
  elseif(line MATCHES "^ *\"node[0-9]+\" -> \"node[0-9]+\".*// ([^ ]+) -> ([^ ]+)$")
    list(APPEND "links_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()
string(REPLACE "," ";" extra_edges "${EXTRA_EDGES}")
foreach(edge IN LISTS extra_edges)
  string(REPLACE "->" ";" pair "${edge}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  list(APPEND "links_${from}" "${to}")
endforeach()
if(NOT libraries OR NOT "cli_core" IN_LIST nodes)
  message(FATAL_ERROR "${DOT} holds no project libraries: not a graph of this tree")
endif()

# Everything a target reaches through its links, with the chain that gets there.
function(reach target out)
  set(seen)
  set(queue "${target}")
  set("via_${target}" "${target}")
  while(queue)
    list(POP_FRONT queue current)
    foreach(next IN LISTS "links_${current}")
      if(NOT next IN_LIST seen)
        list(APPEND seen "${next}")
        list(APPEND queue "${next}")
        set("via_${next}" "${via_${current}} -> ${next}")
        set("${out}_via_${next}" "${via_${next}}" PARENT_SCOPE)
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

set(violations)
foreach(lib IN LISTS libraries)
  if(lib MATCHES "${window_libs_regex}")
    continue()
  endif()
  reach("${lib}" reached)
  foreach(qt IN LISTS forbidden_qt)
    if(qt IN_LIST reached)
      list(APPEND violations "${reached_via_${qt}}")
    endif()
  endforeach()
endforeach()
foreach(target IN LISTS command_line)
  reach("${target}" reached)
  foreach(other IN LISTS reached)
    if(other MATCHES "${window_libs_regex}" OR other IN_LIST forbidden_qt)
      list(APPEND violations "${reached_via_${other}}")
    endif()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES violations)
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "layering violated:\n  ${text}")
endif()
list(LENGTH libraries count)
message(STATUS "layering holds for ${count} libraries and the command line")
