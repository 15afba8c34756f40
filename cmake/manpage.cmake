# Writes a section 1 manual page from a program's --help and the --help of each
# of its commands (the indented names under "Commands:").
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY=text -DVERSION=x.y -DOUTPUT=file -P manpage.cmake
# The program runs with a scratch program folder and registry file beside OUTPUT,
# so writing the page touches no user's data.
get_filename_component(scratch ${OUTPUT}.scratch ABSOLUTE)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ENV{LEXIPHON_HOME} ${scratch})
set(ENV{LEXIPHON_REGISTRY} ${scratch}/registry.ini)
set(ENV{XDG_DATA_HOME} ${scratch}/data)
set(ENV{XDG_CONFIG_HOME} ${scratch}/config)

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

help_of(tool)
string(REGEX MATCH "^Usage: ([^\n]*)" usage "${tool}")
roff(usage "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Usage: [^\n]*\n+" "" body "${tool}")
roff(body "${body}")
roff(summary "${SUMMARY}")
string(TOUPPER "${NAME}" title)

set(page ".TH ${title} 1 \"\" \"Lexiphon ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${summary}\n")
string(APPEND page ".SH SYNOPSIS\n.nf\n${usage}\n.fi\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${body}.fi\n")

string(REGEX MATCH "\nCommands:\n.*" commands "${tool}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${commands}")
if(names)
  string(APPEND page ".SH COMMANDS\n")
endif()
foreach(entry IN LISTS names)
  string(STRIP "${entry}" command)
  help_of(help ${command})
  roff(help "${help}")
  string(APPEND page ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()

file(WRITE ${OUTPUT} "${page}")
file(REMOVE_RECURSE ${scratch})
