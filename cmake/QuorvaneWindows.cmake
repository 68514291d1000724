# The Windows build while the file layer has no Win32 implementation: the engine's parts that open
# no file, the character sets through Windows' own conversions, the command line's Windows pieces
# and their tests. Included by the top-level CMakeLists.txt in place of the usual folders; once
# files/ works on Windows, this file goes and those folders build there as they do on Linux.
if(QUORVANE_GUI OR QUORVANE_VIDEO)
  message(FATAL_ERROR "The Windows build has no window and no video reader yet: "
                      "configure it with -DQUORVANE_GUI=OFF -DQUORVANE_VIDEO=OFF")
endif()

add_subdirectory(files)

add_library(quorvane_settings_record INTERFACE)
target_include_directories(quorvane_settings_record INTERFACE ${PROJECT_SOURCE_DIR}/convert/record)

set(convert_folders run streams charsets timing subrip microdvd markup text)
list(TRANSFORM convert_folders PREPEND ${PROJECT_SOURCE_DIR}/convert/)
add_library(quorvane_convert STATIC
  convert/run/Problem.cpp
  convert/run/SourceFormat.cpp
  convert/streams/TextInput.cpp
  convert/streams/WriterSink.cpp
  convert/timing/ExactTiming.cpp
  convert/timing/FrameRateText.cpp
  convert/timing/FrameTiming.cpp
  convert/subrip/SubRipWriter.cpp
  convert/microdvd/MicroDvdReader.cpp
  convert/microdvd/MicroDvdWriter.cpp
  convert/markup/MicroDvdText.cpp
  convert/markup/SubRipMarkup.cpp
  convert/charsets/Charset.cpp
  convert/charsets/ByteOrderMarkSource.cpp
  convert/charsets/InputCharsetSource.cpp
  convert/charsets/OutputCharsetSink.cpp
  # The character sets' iconv(3) calls reach Windows' own conversions.
  convert/charsets/win32/WindowsCharsets.cpp)
target_include_directories(quorvane_convert PUBLIC ${convert_folders} convert/charsets/win32)
target_link_libraries(quorvane_convert PUBLIC quorvane_settings_record)
target_compile_definitions(quorvane_convert PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(quorvane_convert PRIVATE -ffp-contract=off)
quorvane_strict_warnings(quorvane_convert)

# The command line's Windows pieces: arguments, console and wildcards.
add_library(quorvane_cli_windows STATIC cli/windows/WindowsCommandLine.cpp)
target_include_directories(quorvane_cli_windows PUBLIC ${PROJECT_SOURCE_DIR}/cli/windows)
target_compile_definitions(quorvane_cli_windows PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(quorvane_cli_windows PUBLIC quorvane_files PRIVATE shell32)
quorvane_strict_warnings(quorvane_cli_windows)

enable_testing()
add_subdirectory(tests/windows)
