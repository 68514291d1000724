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

# What every build needs; the window adds Qt.
QUORVANE_BUILD_PACKAGES=(cmake ninja-build g++ libcli11-dev qt6-base-dev libgl-dev)
QUORVANE_TEST_PACKAGES=(libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format clang-tidy)
