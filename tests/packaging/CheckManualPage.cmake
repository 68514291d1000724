# The manual page made at build time must say what the built command's --help says: every
# piece of its text, every option, and the version.
# cmake -DCLI= -DMANUAL= -DVERSION_LABEL= -P <this>
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CLI} --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed (${rc})")
endif()
if(NOT EXISTS ${MANUAL})
  message(FATAL_ERROR "no manual page at ${MANUAL}")
endif()

# The page as plain text: roff's requests at line starts, font changes, spacing marks and
# escaped hyphens removed, every run of blanks and line ends one blank.
file(STRINGS ${MANUAL} manual_lines)
set(manual "")
foreach(line IN LISTS manual_lines)
  string(REGEX REPLACE "^\\.[A-Za-z]+ ?" "" line "${line}")
  string(APPEND manual " ${line}")
endforeach()
string(REGEX REPLACE "\\\\f[BIRP]" "" manual "${manual}")
string(REGEX REPLACE "\\\\[,/&]" "" manual "${manual}")
string(REPLACE "\\-" "-" manual "${manual}")
string(REPLACE "\\(aq" "'" manual "${manual}")
string(REPLACE "\\(dq" "\"" manual "${manual}")
string(REPLACE "\\e" "\\" manual "${manual}")
string(REGEX REPLACE "[ \t]+" " " manual "${manual}")

function(expect_in_manual text what)
  string(FIND "${manual}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} \"${text}\" is missing in ${MANUAL}:\n${manual}")
  endif()
endfunction()

# Each column of each line of --help; section heads ("Options:") become the page's headings.
string(REPLACE "\n" ";" help_lines "${help}")
set(pieces 0)
foreach(line IN LISTS help_lines)
  string(REGEX REPLACE "^Usage: " "" line "${line}")
  string(REGEX REPLACE "[ ][ ]+" ";" columns "${line}")
  foreach(column IN LISTS columns)
    string(STRIP "${column}" column)
    if(column STREQUAL "" OR column MATCHES ":$")
      continue()
    endif()
    expect_in_manual("${column}" "--help text")
    math(EXPR pieces "${pieces} + 1")
  endforeach()
endforeach()

string(REGEX MATCHALL "--[A-Za-z][-A-Za-z]*" options "${help}")
list(LENGTH options count)
if(count LESS 3 OR pieces LESS 10)
  message(FATAL_ERROR "--help looks too short to compare:\n${help}")
endif()
foreach(option IN LISTS options)
  expect_in_manual("${option}" "the option")
endforeach()

expect_in_manual("quorvane-cli ${VERSION_LABEL}" "the version")
