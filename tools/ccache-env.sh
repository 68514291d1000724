# Sourced by test.sh and tools/build-windows.sh (from the project's folder): the compiler cache as
# the builds' launcher, when installed. Paths inside the clone are hashed relative to the build
# folder, so a fresh clone on a machine that built before compiles mostly from the cache; the
# tests' precompiled header is cached only with the sloppiness ccache asks for it.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
