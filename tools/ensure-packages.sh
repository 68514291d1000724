# Sourced by run.sh and test.sh: installs the Debian packages named, only when one is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build needs; the window adds Qt. python3 renders the theme's icons, help2man the
# manual page; dpkg-dev and file let cpack work out the .deb's dependencies; libavformat reads a
# video's frame rate, and libseccomp filters the system calls of the helper that reads it; libxcb
# lets the window watch for its frame under X11.
QUORVANE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libcli11-dev qt6-base-dev libgl-dev
    libavformat-dev libseccomp-dev python3 help2man dpkg-dev file libxcb1-dev)
# The validators judge the installed desktop entry and metainfo, lintian the Debian package;
# clang-format and clang-tidy keep the style; Xvfb, openbox and xdotool give the window a real
# X server and window manager (the real-window and installed-package tests, and the start-up
# benchmark); Qt's Polish and Czech translations let the translation test run; ccache keeps
# rebuilds of test.sh's two builds short; fuse3 and python3-fusepy give the video tests a folder
# whose reads stall; dosfstools and fusefat a FAT image mounted through FUSE,
# a folder that folds case and numbers its files afresh at each mount.
QUORVANE_TEST_PACKAGES=(libgtest-dev libgmock-dev clang libclang-rt-14-dev desktop-file-utils
    appstream lintian clang-format clang-tidy xvfb openbox xdotool x11-utils qt6-translations-l10n
    ccache fuse3 python3-fusepy dosfstools fusefat)
# The Windows build: MinGW-w64 cross-compiles, GoogleTest comes as sources to build with it, NSIS
# makes the installer; python3 draws the window's icon. Wine runs the tests; Xvfb and xdotool give
# the window's tests (and the installed window's) an X server and a keyboard, inotify-tools lets
# them wait for the window's output.
QUORVANE_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64 mingw-w64-tools googletest zip
    nsis python3)
QUORVANE_WINDOWS_TEST_PACKAGES=(wine64 xvfb xdotool inotify-tools)
