# Builds the Debian package as tools/build-deb.sh makes it, in a build of its own below WORK_DIR
# (kept between runs, so that a second run only builds what changed), checks its control fields,
# that it holds what the install lays out and says its version throughout, and lets lintian
# judge it, hardening included.
# cmake -DSOURCE_DIR= -DWORK_DIR= -DVERSION_LABEL= -DAPP_ID= -DLINTIAN= -P <this>
cmake_minimum_required(VERSION 3.25)

set(BUILD_DIR ${WORK_DIR}/build)
file(GLOB old_debs ${BUILD_DIR}/*.deb)
if(old_debs)
  file(REMOVE ${old_debs})
endif()
execute_process(
  COMMAND bash ${SOURCE_DIR}/tools/build-deb.sh ${BUILD_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/build-deb.sh failed (${rc}):\n${out}")
endif()
file(GLOB debs ${BUILD_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK_DIR}, found: ${debs}")
endif()

function(field name out)
  execute_process(COMMAND dpkg-deb -f ${debs} ${name} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
field(Version version)
field(Section section)
field(Maintainer maintainer)
field(Depends depends)
field(Recommends recommends)
if(NOT package STREQUAL "quorvane" OR NOT section STREQUAL "video"
    OR NOT recommends STREQUAL "qt6-translations-l10n")
  message(FATAL_ERROR "Package ${package}, Section ${section}, Recommends ${recommends}")
endif()
if(NOT maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "Maintainer is not a name and an address: ${maintainer}")
endif()
# The label's words with the first blank as "~" and no other blank: "1.2 rc 3" is 1.2~rc3.
string(REPLACE " " "" label_letters "${VERSION_LABEL}")
string(REPLACE "~" "" version_letters "${version}")
string(FIND "${VERSION_LABEL}" " " blank)
if(NOT version_letters STREQUAL label_letters OR version MATCHES " "
    OR (blank GREATER -1 AND NOT version MATCHES "^[^~]+~[^~]+$"))
  message(FATAL_ERROR "Version ${version} is not the Debian form of \"${VERSION_LABEL}\"")
endif()
if(blank GREATER -1)
  string(SUBSTRING "${VERSION_LABEL}" 0 ${blank} release)
  execute_process(COMMAND dpkg --compare-versions ${version} lt ${release} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Version ${version} does not sort before the release ${release}")
  endif()
endif()
foreach(library libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6)
  string(FIND ", ${depends}" ", ${library} (>= " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Depends lacks ${library}: ${depends}")
  endif()
endforeach()

# The helper where a build for /usr puts it, beside the other architectures' libraries.
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE listing)
foreach(path ./usr/bin/quorvane ./usr/bin/quorvane-cli ./usr/share/man/man1/quorvane-cli.1.gz
    ./usr/lib/${multiarch}/quorvane/quorvane-video-rate
    ./usr/share/man/man1/quorvane.1.gz ./usr/share/doc/quorvane/copyright
    ./usr/share/doc/quorvane/changelog.gz ./usr/share/doc/quorvane/README.md.gz
    ./usr/share/icons/hicolor/256x256/apps/
    ./usr/share/icons/hicolor/scalable/apps/ ./usr/share/applications/ ./usr/share/metainfo/)
  string(FIND "${listing}" " ${path}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${listing}")
  endif()
endforeach()

# The changelog's entry and the metainfo's release name the package's version.
set(unpacked ${WORK_DIR}/unpacked)
execute_process(COMMAND dpkg-deb -x ${debs} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -dc ${unpacked}/usr/share/doc/quorvane/changelog.gz
  OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog MATCHES "^quorvane \\(([^)]+)\\) " OR NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "the changelog's entry is not version ${version}:\n${changelog}")
endif()
file(READ ${unpacked}/usr/share/metainfo/${APP_ID}.metainfo.xml metainfo)
string(REGEX MATCHALL "<release [^>]*>" releases "${metainfo}")
if(NOT releases MATCHES "^<release version=\"([^\"]+)\" date=\"[0-9]+-[0-9]+-[0-9]+\"/>$"
    OR NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "the metainfo's releases are not version ${version}: ${releases}")
endif()

# lintian: no error, no warning and no hardening tag (fortify, stack protector, relro, bindnow,
# which it only notes); what else it notes is shown.
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian not found: install lintian")
endif()
execute_process(COMMAND ${LINTIAN} --display-info --tag-display-limit 0 ${debs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCHALL "(^|\n)([EW]: |[A-Z]: [^\n]* hardening-)[^\n]*" faults "${out}")
if(NOT rc EQUAL 0 OR faults)
  message(FATAL_ERROR "lintian (${rc}):\n${out}")
endif()
message(STATUS "lintian:\n${out}")
