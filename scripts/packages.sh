# Sourced by the project's scripts: makes sure the Debian packages they need are installed.
# As root it installs what is missing; otherwise it prints the exact command and stops.

require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        # Finishes what an install stopped part way left to do, which apt-get refuses to start on.
        dpkg --configure -a
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

# Makes sure APT knows Debian's source packages, for `apt-get source`: as root it adds deb-src
# to APT's sources (deb822 form, as Debian 12 has them, or sources.list) and updates the lists;
# otherwise it prints what to do and stops.
require_source_packages() {
    if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: '; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Debian's source packages are not enabled. As root, add deb-src to the" >&2
        echo "'Types:' lines of /etc/apt/sources.list.d/debian.sources, then run:" >&2
        echo "  sudo apt-get update" >&2
        exit 1
    fi
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        echo "Enabling deb-src in /etc/apt/sources.list.d/debian.sources"
        sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    elif [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
        echo "Enabling deb-src in /etc/apt/sources.list"
        local sources
        sources=$(sed -n 's/^deb /deb-src /p' /etc/apt/sources.list)
        printf '%s\n' "$sources" >> /etc/apt/sources.list
    fi
    apt-get update -qq
}
