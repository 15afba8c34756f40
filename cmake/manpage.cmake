# Writes a section 1 manual page from a program's --help (and, for a program
# with "Commands:", the --help of each command), followed by the page's own
# sections (EXIT STATUS, EXAMPLES: packaging/man/<name>.roff) and the ones every
# program shares (ENVIRONMENT, FILES, SEE ALSO: packaging/man/common.roff).
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY=text -DVERSION=x.y -DMANDIR=dir
#         -DOUTPUT=file -P manpage.cmake
# The help texts become filled paragraphs and tagged entries, so the page reads
# at any width (80 columns included). The program runs with a scratch program
# folder and registry file beside OUTPUT, so writing the page touches no user's
# data, and without a display (it answers --help before needing one).
cmake_policy(VERSION 3.25)
get_filename_component(scratch ${OUTPUT}.scratch ABSOLUTE)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ENV{LEXIPHON_HOME} ${scratch})
set(ENV{LEXIPHON_REGISTRY} ${scratch}/registry.ini)
set(ENV{XDG_DATA_HOME} ${scratch}/data)
set(ENV{XDG_CONFIG_HOME} ${scratch}/config)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${code})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Roff text: backslashes and hyphens escaped, no line taken for a request.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lines of a text as a CMake list; ";", "[" and "]" travel as stand-ins
# (they would split or join list items) until `restore` puts them back.
function(lines_of out text)
  string(REPLACE ";" "@SEMI@" text "${text}")
  string(REPLACE "[" "@OPEN@" text "${text}")
  string(REPLACE "]" "@CLOSE@" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(restore out text)
  string(REPLACE "@SEMI@" ";" text "${text}")
  string(REPLACE "@OPEN@" "[" text "${text}")
  string(REPLACE "@CLOSE@" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "  TAG  TEXT" (an option: two or more spaces between): its tag and text; a
# line without such a gap is all tag.
function(split_entry tag_out text_out line)
  string(STRIP "${line}" line)
  string(FIND "${line}" "  " gap)
  if(gap EQUAL -1)
    set(${tag_out} "${line}" PARENT_SCOPE)
    set(${text_out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${line}" 0 ${gap} tag)
  string(SUBSTRING "${line}" ${gap} -1 rest)
  string(STRIP "${rest}" rest)
  set(${tag_out} "${tag}" PARENT_SCOPE)
  set(${text_out} "${rest}" PARENT_SCOPE)
endfunction()

# A tagged entry: the tag in bold, its text indented and filled.
function(entry out tag text)
  roff(tag "${tag}")
  roff(text "${text}")
  set(${out} ".TP\n\\fB${tag}\\fR\n${text}\n" PARENT_SCOPE)
endfunction()

# The body of a help text (the lines after "Usage:") as roff.
#   top: headings ("Options:") become sections; "Commands:" is left out (the
#        commands get a section of their own) and the text after it is NOTES.
#   command: the generic options (--help, --yes, --no) are left out.
function(body_roff out text kind)
  lines_of(lines "${text}")
  set(page "")
  set(section text) # text, block (under a heading) or notes
  set(skipping OFF)
  set(blank OFF)
  foreach(line IN LISTS lines)
    restore(line "${line}")
    if(line STREQUAL "")
      set(blank ON)
    elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
      string(TOUPPER "${CMAKE_MATCH_1}" heading)
      set(section block)
      set(skipping OFF)
      if(kind STREQUAL "top" AND heading STREQUAL "COMMANDS")
        set(skipping ON)
      elseif(kind STREQUAL "top")
        string(APPEND page ".SH ${heading}\n")
      endif()
      set(blank OFF)
    elseif(line MATCHES "^  ")
      if(skipping)
        continue()
      endif()
      if(line MATCHES "^      (.*)$")
        roff(text "${CMAKE_MATCH_1}")
        string(APPEND page "${text}\n")
        continue()
      endif()
      split_entry(tag text "${line}")
      if(NOT (kind STREQUAL "command" AND tag MATCHES "^(-h, --help|--yes|--no)$"))
        entry(item "${tag}" "${text}")
        string(APPEND page "${item}")
      endif()
      set(blank OFF)
    else()
      # Plain text after a list: the page's notes (top), else a paragraph.
      if(section STREQUAL "block" AND kind STREQUAL "top")
        string(APPEND page ".SH NOTES\n")
        set(section notes)
      elseif(blank OR section STREQUAL "block")
        string(APPEND page ".PP\n")
      endif()
      set(skipping OFF)
      set(blank OFF)
      roff(text "${line}")
      string(APPEND page "${text}\n")
    endif()
  endforeach()
  set(${out} "${page}" PARENT_SCOPE)
endfunction()

function(usage_of out help)
  string(REGEX MATCH "^Usage: ([^\n]*)" usage "${help}")
  roff(usage "${CMAKE_MATCH_1}")
  set(${out} "${usage}" PARENT_SCOPE)
endfunction()

help_of(tool)
usage_of(usage "${tool}")
string(REGEX REPLACE "^Usage: [^\n]*\n+" "" body "${tool}")
body_roff(body "${body}" top)
roff(summary "${SUMMARY}")
string(TOUPPER "${NAME}" title)

set(page ".TH ${title} 1 \"\" \"Lexiphon ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n\\fB${usage}\\fR\n")
string(APPEND page ".SH DESCRIPTION\n${body}")

# Each command: its usage in bold, what it does, its own options.
string(REGEX MATCH "\nCommands:\n.*" commands "${tool}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${commands}")
if(names)
  string(APPEND page ".SH COMMANDS\n")
endif()
foreach(name IN LISTS names)
  string(STRIP "${name}" command)
  help_of(help ${command})
  usage_of(command_usage "${help}")
  string(REPLACE " [options]" "" command_usage "${command_usage}")
  string(REGEX REPLACE "^Usage: [^\n]*\n+" "" help "${help}")
  body_roff(text "${help}" command)
  string(APPEND page ".SS ${command}\n\\fB${command_usage}\\fR\n.PP\n${text}")
endforeach()

foreach(part ${MANDIR}/${NAME}.roff ${MANDIR}/common.roff)
  if(EXISTS ${part})
    file(READ ${part} text)
    string(APPEND page "${text}")
  endif()
endforeach()

file(WRITE ${OUTPUT} "${page}")
file(REMOVE_RECURSE ${scratch})
