# One helper for every GoogleTest executable, so test targets stay one line each. Included only
# with BUILD_TESTING, so a build without tests needs no test package.
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest for the target system is installed: it is built from Debian's sources with the
  # same compiler, its warnings not ours to mend.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    target_compile_options(${gtest_target} PRIVATE -w)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Labels say what a test needs or costs, so that a quick loop can leave some out
# (ctest -LE 'package|slow'): package (installs or packages the build), x11 (a real X server),
# video (the video helper and FFmpeg's libraries), slow (seconds per test).

# What every test executable gets: where the fixtures are, where the programs land, and its own
# output folder.
function(quorvane_test_target_common name)
  target_compile_definitions(${name} PRIVATE
    QUORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUORVANE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# quorvane_discover_gtests(<name> [LABELS <labels...>]): every test of a GoogleTest executable
# as a CTest test of its own, on the offscreen platform, with the labels given.
function(quorvane_discover_gtests name)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  # Listing the tests is the first thing each test run does; on a busy machine a sanitized
  # executable takes longer to start than the default 5 s allow.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    # Discovery hands its properties through two scripts that lose a list's separators: the
    # labels go on the discovered tests (their names in <name>_TESTS) in a script of their own.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${script} "set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# Test sources compile quickly: optimised only as far as debugging allows (-Og; the product keeps
# its flags), and GoogleTest with the standard headers parsed once, into a header that every
# GoogleTest executable reuses. A reused header needs the same flags where it is made and where
# it is used: the optimisation, and position-independent code, which Qt's targets ask of whoever
# links them.
function(quorvane_test_compile_flags name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>
    ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without its build time in the header, ccache can reuse what uses it.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache hashes the header that was used, not its text.
    target_compile_options(${name} PRIVATE -fpch-preprocess)
  endif()
endfunction()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/quorvane_test_pch.cpp
  CONTENT "// Makes the GoogleTest executables' precompiled header.\n")
add_library(quorvane_test_pch OBJECT ${CMAKE_BINARY_DIR}/generated/quorvane_test_pch.cpp)
target_link_libraries(quorvane_test_pch PRIVATE GTest::gtest)
quorvane_test_compile_flags(quorvane_test_pch)
target_precompile_headers(quorvane_test_pch PRIVATE
  <gtest/gtest.h> <algorithm> <cstdint> <filesystem> <fstream> <optional> <string>
  <string_view> <vector>)

# quorvane_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                   [CROSS_FILTER <filter>]): CROSS_FILTER, a --gtest_filter for the cross build's
# one test, leaves out what is another system's alone.
function(quorvane_add_gtest name)
  cmake_parse_arguments(ARG "" "CROSS_FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  quorvane_test_target_common(${name})
  quorvane_test_compile_flags(${name})
  target_precompile_headers(${name} REUSE_FROM quorvane_test_pch)
  if(CMAKE_CROSSCOMPILING)
    # Each start under Wine costs a good part of a second: one test per executable, which fails
    # when any of its cases does.
    if(ARG_CROSS_FILTER)
      add_test(NAME ${name} COMMAND ${name} --gtest_filter=${ARG_CROSS_FILTER})
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    if(ARG_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  else()
    quorvane_discover_gtests(${name} LABELS ${ARG_LABELS})
  endif()
endfunction()

# quorvane_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]): one QTest
# executable, one CTest test, always on the offscreen platform so that no display is needed.
function(quorvane_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  quorvane_test_target_common(${name})
  quorvane_test_compile_flags(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    LABELS "${ARG_LABELS}")
endfunction()
