# Checks the exit status of the stand-in host's command for its usage cases.
# Called with -DZEBHOST=<program> [-DEMULATOR=<runner>] -DWORK=<folder>.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/ok.ini" "[Project]\nName = P\n")
file(WRITE "${WORK}/bad.ini" "[Project]\nName P\n")

function(expect_exit expected)
  execute_process(COMMAND ${EMULATOR} "${ZEBHOST}" ${ARGN}
                  WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${status}" STREQUAL "${expected}")
    message(SEND_ERROR "zebhost ${ARGN}: exit ${status}, expected ${expected}\n${out}${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
  set(last_err "${err}" PARENT_SCOPE)
endfunction()

expect_exit(0 --help)
if(NOT last_out MATCHES "zebhost convert PROJECT.ini")
  message(SEND_ERROR "zebhost --help does not explain the commands:\n${last_out}")
endif()
expect_exit(0 --version)
if(NOT last_out MATCHES "^zebhost \\(zebexport\\) ${VERSION}\r?\n$")
  message(SEND_ERROR "zebhost --version does not print the version ${VERSION}:\n${last_out}")
endif()
expect_exit(2)
expect_exit(2 frobnicate ok.ini)
expect_exit(2 convert)
expect_exit(2 convert missing.ini)
if(NOT last_err MATCHES "missing.ini")
  message(SEND_ERROR "the error does not name the missing file:\n${last_err}")
endif()
expect_exit(2 convert bad.ini)
if(NOT last_err MATCHES "line 2")
  message(SEND_ERROR "the error does not name the malformed line:\n${last_err}")
endif()
expect_exit(2 convert ok.ini --mode Other)
expect_exit(2 convert ok.ini --mode)
expect_exit(2 convert ok.ini --mode Quorl --costs)
expect_exit(2 run ok.ini --colour)
expect_exit(2 convert ok.ini other.ini)
# A project the host cannot resolve: the conversion fails, the export too.
expect_exit(1 convert ok.ini)
expect_exit(1 convert ok.ini --mode Quorl)
expect_exit(1 run ok.ini --costs)
expect_exit(1 run ok.ini --mode=Quorl)
if(NOT last_err MATCHES "the host gives no directory for the project")
  message(SEND_ERROR "the failed run does not say that the project has no directory:\n${last_err}")
endif()
expect_exit(2 check)
expect_exit(2 check bad.ini)
expect_exit(2 check ok.ini --mode Quorl --costs)

# The verdict names the interface file the module expected and why.
file(MAKE_DIRECTORY "${WORK}/project" "${WORK}/data")
file(WRITE "${WORK}/noname.ini"
     "[Project]\nName=P\nDirectory=project\n[Host]\nDataDir=data\n[Config 2227]\nPrimavera Projekt Name=X\n")
expect_exit(1 convert noname.ini)
if(NOT last_err MATCHES "line 7: \"Primavera Projekt Name\" in \\[Config 2227\\] is not an item the module reads")
  message(SEND_ERROR "the misspelt item is not reported with its line:\n${last_err}")
endif()
if(NOT last_err MATCHES "\\[Config 2227\\] \"Primavera Project Name\" is missing: the module used DFLT.NET, and [^\n]*DFLT.NET does not exist")
  message(SEND_ERROR "the verdict does not name the expected interface file:\n${last_err}")
endif()
expect_exit(1 check noname.ini)
if(NOT last_out MATCHES "problem: \\[Config 2227\\] \"Primavera Project Name\" is missing: the module used DFLT.NET"
   OR NOT last_out MATCHES "warning: noname.ini line 7: ")
  message(SEND_ERROR "the check does not report the missing interface file and the warning:\n${last_out}")
endif()
expect_exit(1 run noname.ini --mode Quorl)
if(NOT last_err MATCHES "the Quorl mode reads the interface file SPANNET of the project directory, and [^\n]*SPANNET does not exist")
  message(SEND_ERROR "the verdict of the Quorl run does not name SPANNET:\n${last_err}")
endif()

# A password that the network files cannot carry is refused where it is set, with the reason,
# and nothing is stored.
file(WRITE "${WORK}/separator-password" "Bar| tail-SECRET-9\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_CONFIG_HOME=${WORK}/config"
                        ${EMULATOR} "${ZEBHOST}" credential set
                INPUT_FILE "${WORK}/separator-password"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "1" OR NOT err MATCHES "the password contains \"\\|\", the field separator"
   OR err MATCHES "SECRET")
  message(SEND_ERROR "zebhost credential set with \"|\": exit ${status}\n${out}${err}")
endif()
if(EXISTS "${WORK}/config/zebexport/credentials")
  file(GLOB stored "${WORK}/config/zebexport/credentials/*")
  if(stored)
    message(SEND_ERROR "the refused password was stored: ${stored}")
  endif()
endif()
