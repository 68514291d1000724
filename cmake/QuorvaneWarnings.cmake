# Warnings that the engine and the settings store are kept clean of, on top of the project's.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wconversion QUORVANE_HAS_WCONVERSION)
check_cxx_compiler_flag(-Wshadow QUORVANE_HAS_WSHADOW)

# quorvane_strict_warnings(<target>): narrowing conversions and shadowed names, where the
# compiler in use knows the flags.
function(quorvane_strict_warnings target)
  if(QUORVANE_HAS_WCONVERSION)
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
  if(QUORVANE_HAS_WSHADOW)
    target_compile_options(${target} PRIVATE -Wshadow)
  endif()
endfunction()
