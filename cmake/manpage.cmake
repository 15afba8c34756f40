# Writes a program's section 1 manual page with help2man, from its --help and
# --version and the include files INCLUDES (the page's own sections).
#   cmake -DHELP2MAN=path -DPROGRAM=path -DSUMMARY=text -DVERSION=x.y
#         -DINCLUDES=file;file -DOUTPUT=file -P manpage.cmake
# A program whose --help lists "Commands:" also gets a COMMANDS section, made by
# help2man from each COMMAND --help (and each SUBCOMMAND of a command whose
# usage lists them): the options of each command beyond --help, --yes and
# --no, and the description of each subcommand (a command's own is in the
# list already).
# The program runs with a scratch program folder and settings file beside
# OUTPUT, so writing the page touches no user's data, and without a display.
cmake_policy(VERSION 3.25)
get_filename_component(scratch ${OUTPUT}.scratch ABSOLUTE)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ENV{LEXIPHON_HOME} ${scratch})
set(ENV{LEXIPHON_REGISTRY} ${scratch}/registry.ini)
set(ENV{XDG_DATA_HOME} ${scratch}/data)
set(ENV{XDG_CONFIG_HOME} ${scratch}/config)
set(ENV{XDG_CACHE_HOME} ${scratch}/cache)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

# help2man's page (roff) for PROGRAM with the options in ARGN. The help texts
# hold Chinese: the program answers in UTF-8.
function(help2man out)
  execute_process(COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8 ${ARGN} ${PROGRAM}
    OUTPUT_VARIABLE page RESULT_VARIABLE code ERROR_VARIABLE error)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "help2man ${ARGN} ${PROGRAM} failed (${code}): ${error}")
  endif()
  set(${out} "${page}" PARENT_SCOPE)
endfunction()

# The part of a help2man page between ".SH <from>" and the next ".SH".
function(section out page from)
  string(FIND "${page}" ".SH ${from}\n" start)
  if(start EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH ".SH ${from}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${page}" ${start} -1 rest)
  string(FIND "${rest}" "\n.SH " end)
  if(NOT end EQUAL -1)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${end} rest)
  endif()
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

# The subsection of one command (words: the command and its subcommand).
function(command_roff out words describe)
  string(JOIN " " command ${words})
  help2man(page "--help-option=${command} --help" --version-option=--version)
  section(synopsis "${page}" SYNOPSIS)
  section(description "${page}" DESCRIPTION)
  section(options "${page}" OPTIONS)
  # Every command has these: the page's OPTIONS and EXIT STATUS say them once.
  string(REGEX REPLACE "\\.TP\n[^\n]*\\\\-\\\\-(help|yes|no)\\\\fR\n[^\n]*\n" "" options
                       "${options}")
  if(NOT describe AND NOT options MATCHES "\\.TP")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(text ".SS \"${command}\"\n${synopsis}")
  if(describe)
    string(APPEND text ".PP\n${description}")
  endif()
  set(${out} "${text}${options}" PARENT_SCOPE)
endfunction()

set(includes)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${code})")
endif()
string(REGEX MATCH "\nCommands:\n.*" listed "${help}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${listed}")
if(names)
  set(commands "[COMMANDS]\nWhat the list above leaves out: the options of the commands, and the\n")
  string(APPEND commands "commands of \\fBsample\\-db\\fR.\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    command_roff(text "${name}" OFF)
    string(APPEND commands "${text}")
    # "Usage: PROGRAM NAME [options] sub1 ... | sub2 ...": its subcommands.
    execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE usage)
    set(subcommands)
    if(usage MATCHES "^Usage: [^ ]+ ${name} ([^\n]*)")
      string(REGEX MATCHALL "(^| \\| )[a-z][a-z-]*" subcommands "${CMAKE_MATCH_1}")
    endif()
    list(LENGTH subcommands count)
    if(count GREATER 1)
      foreach(subcommand IN LISTS subcommands)
        string(REGEX REPLACE "^ \\| " "" subcommand "${subcommand}")
        command_roff(text "${name};${subcommand}" ON)
        string(APPEND commands "${text}")
      endforeach()
    endif()
  endforeach()
  # A line of text that help2man would read as a section or pattern heading.
  string(REGEX REPLACE "\n([[/])" "\n\\\\&\\1" commands "${commands}")
  file(WRITE ${OUTPUT}.commands "${commands}")
  list(APPEND includes ${OUTPUT}.commands)
endif()

set(options --section=1 "--manual=User Commands" "--source=Lexiphon ${VERSION}"
            "--name=${SUMMARY}" --output=${OUTPUT})
foreach(include IN LISTS includes INCLUDES)
  list(APPEND options --include=${include})
endforeach()
help2man(page ${options})
file(REMOVE_RECURSE ${scratch} ${OUTPUT}.commands)
