# Sourced by the build scripts: installs the Debian packages the build needs, once.
# Usage: ensure_packages NAME...

ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build of the program needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libjpeg62-turbo-dev libexif-dev liblcms2-dev
                zlib1g-dev libglib2.0-dev libheif-dev libspng-dev libwebp-dev libtiff-dev
                libjxl-dev libseccomp-dev qt6-base-dev fonts-dejavu-core fonts-liberation)

# What the tests need beyond the build: GoogleTest, strace for the durability checks,
# bash-completion for the completion's, python3 for the check of the engine's layers and
# clang-format for the layout of the code.
TEST_PACKAGES=(libgtest-dev strace bash-completion python3 clang-format)

# What scripts/check-install needs to check the installed tree and the Debian package.
INSTALL_CHECK_PACKAGES=(desktop-file-utils appstream man-db groff-base dpkg-dev file bash-completion)
