# Copies a text file with CR LF line ends, the last line's too: Notepad before Windows 10 1809
# shows LF-only text as one line.
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P CrlfText.cmake
file(READ ${INPUT} text)
string(REGEX REPLACE "\r*\n" "\r\n" text "${text}")
if(NOT text MATCHES "\n$")
  string(APPEND text "\r\n")
endif()
file(WRITE ${OUTPUT} "${text}")
