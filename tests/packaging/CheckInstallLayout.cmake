# Installs the build into a fresh folder as DESTDIR, then checks what landed where and lets the
# desktop's own tools judge the desktop entry and the metainfo.
# cmake -DBUILD_DIR= -DWORK_DIR= -DAPP_ID= -DVIDEO_HELPER= -DDESKTOP_FILE_VALIDATE= -DAPPSTREAMCLI= -P <this>
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR} ${CMAKE_COMMAND} --install ${BUILD_DIR}
    --prefix /usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}")
endif()

set(root ${WORK_DIR}/usr)
set(sizes 16 22 24 32 48 64 128 256)
set(expected
  bin/quorvane
  bin/quorvane-cli
  share/applications/${APP_ID}.desktop
  share/doc/quorvane/changelog.gz
  share/doc/quorvane/copyright
  share/doc/quorvane/README.md.gz
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/man/man1/quorvane-cli.1.gz
  share/man/man1/quorvane.1.gz
  share/metainfo/${APP_ID}.metainfo.xml
  ${VIDEO_HELPER})
if(VIDEO_HELPER)
  list(APPEND expected share/lintian/overrides/quorvane)
endif()
foreach(size IN LISTS sizes)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(TRANSFORM installed REPLACE "^usr/" "")
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " want "${expected}")
  string(REPLACE ";" "\n  " got "${installed}")
  fail("installed files differ.\nExpected:\n  ${want}\nInstalled (below DESTDIR):\n  ${got}")
endif()

foreach(program bin/quorvane bin/quorvane-cli ${VIDEO_HELPER})
  execute_process(COMMAND test -x ${root}/${program} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${program} is not executable")
  endif()
endforeach()

# Each image is a PNG of the size its folder names (width and height from the IHDR chunk).
foreach(size IN LISTS sizes)
  set(png ${root}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  file(READ ${png} head HEX LIMIT 24)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" hex_size "${hex_size}")
  string(LENGTH "${hex_size}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(dimension "${zeros}${hex_size}")
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${dimension}${dimension}")
    fail("${png} is not a ${size} x ${size} PNG: ${head}")
  endif()
endforeach()

# The scalable icon: an SVG on a square canvas that paints the drawing's six colours.
set(svg ${root}/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
file(READ ${svg} svg_text)
set(square FALSE)
if(svg_text MATCHES "^<\\?xml[^>]*>[ \n]*<svg xmlns=\"http://www.w3.org/2000/svg\"[^>]* viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"")
  if(CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2 AND svg_text MATCHES "</svg>\n$")
    set(square TRUE)
  endif()
endif()
if(NOT square)
  fail("${svg} is not a square SVG image:\n${svg_text}")
endif()
foreach(colour 0000ff ff0000 00ff00 00ffff c0c0c0 ff00ff)
  string(FIND "${svg_text}" "fill=\"#${colour}\"" at)
  if(at EQUAL -1)
    fail("${svg} paints nothing in #${colour}:\n${svg_text}")
  endif()
endforeach()

# Manual pages, the changelog and the README are compressed without a name or time (gzip -n), so
# the same text gives the same bytes; each page is a page, the README the project's.
foreach(gz share/man/man1/quorvane-cli.1.gz share/man/man1/quorvane.1.gz
    share/doc/quorvane/changelog.gz share/doc/quorvane/README.md.gz)
  file(READ ${root}/${gz} head HEX LIMIT 8)
  if(NOT head STREQUAL "1f8b080000000000")
    fail("${gz} is not gzip data without a name and time: ${head}")
  endif()
  execute_process(COMMAND gzip -dc ${root}/${gz} RESULT_VARIABLE rc OUTPUT_VARIABLE text)
  if(NOT rc EQUAL 0 OR (gz MATCHES "/man1/" AND NOT text MATCHES "(^|\n)\\.TH "))
    fail("${gz} does not unpack to a manual page (${rc}):\n${text}")
  endif()
  if(gz MATCHES "README" AND NOT text MATCHES "^# Quorvane\n")
    fail("${gz} does not unpack to the README:\n${text}")
  endif()
endforeach()

set(desktop ${root}/share/applications/${APP_ID}.desktop)
file(STRINGS ${desktop} desktop_lines)
foreach(line "Exec=quorvane %f" "Icon=${APP_ID}" "Terminal=false" "MimeType=application/x-subrip;")
  if(NOT line IN_LIST desktop_lines)
    fail("${desktop} lacks the line ${line}")
  endif()
endforeach()
set(metainfo ${root}/share/metainfo/${APP_ID}.metainfo.xml)
file(READ ${metainfo} metainfo_text)
foreach(part "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
    "<binary>quorvane</binary>" "<binary>quorvane-cli</binary>"
    "<metadata_license>CC0-1.0</metadata_license>"
    "<project_license>GPL-3.0-or-later</project_license>")
  string(FIND "${metainfo_text}" "${part}" at)
  if(at EQUAL -1)
    fail("${metainfo} lacks ${part}")
  endif()
endforeach()

if(NOT DESKTOP_FILE_VALIDATE)
  fail("desktop-file-validate not found: install desktop-file-utils")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error:|warning:")
  fail("desktop-file-validate (${rc}):\n${out}")
endif()
if(NOT APPSTREAMCLI)
  fail("appstreamcli not found: install appstream")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${metainfo}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("appstreamcli validate (${rc}):\n${out}")
endif()
message(STATUS "installed layout and validators: fine")
