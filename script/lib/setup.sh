# Shared by script/test, script/run and .ci/run: installs what a fresh Debian machine lacks,
# then configures and builds the project. Source it; it defines functions only.

# Packages every build needs: enough to build and run the program and its stand-ins (which
# read systemd-logind's sessions through libsystemd).
qw_build_packages=(g++ cmake ninja-build pkg-config libncurses-dev libgpm-dev libsystemd-dev)
# The test programs' libraries (a build with -DBUILD_TESTING=ON looks for them): GoogleTest,
# and libvterm, the terminal the C++ tests replay a writer's bytes on.
qw_gtest_packages=(googletest libgtest-dev libgmock-dev libvterm-dev)
# What the tests add: GoogleTest, tmux for the real-terminal tests, clang and its runtime
# for fuzzing, OpenSSH and iproute2 for the tests with other hosts, locales for the sources
# the character-set tests compile their locales from, and the terminal emulator and terminal
# descriptions of the terminal matrix, GNU screen for the program run inside it.
qw_test_packages=("${qw_gtest_packages[@]}" tmux clang libclang-rt-14-dev openssh-server
    openssh-client iproute2 locales python3-pyte ncurses-term screen)
# What script/package adds: the Debian packaging tools (dpkg-buildpackage wants
# build-essential too), lintian, and mandoc to check the manual pages.
qw_package_packages=(build-essential dpkg-dev debhelper lintian mandoc)
# What tests/package/check-package adds: debootstrap, for the minimal system it installs into.
qw_package_check_packages=(debootstrap)

qw_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# A compiler cache based at / would take the system's headers as paths relative to each build
# directory, so checkouts at different depths (/root/project, /home/user/project) never share
# it; based at the checkout, its own paths are relative and the system's stay as they are.
if [[ ${CCACHE_BASEDIR:-} == / ]]; then
    export CCACHE_BASEDIR="$qw_root"
fi

qw_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$pkg"
        fi
    done
}

# qw_ensure_packages PKG...: installs the missing ones as root, or names them and fails.
qw_ensure_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "note: not a Debian system; make sure these are installed: $*" >&2
        return 0
    fi
    local missing
    mapfile -t missing < <(qw_missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    qw_without_service_starts apt-get update
    qw_without_service_starts apt-get install -y --no-install-recommends "${missing[@]}"
    qw_keep_ssh_service_off "${missing[@]}"
}

# qw_without_service_starts CMD...: runs CMD with package scripts barred from starting
# daemons. The tests need sshd's program only; they start and end their own servers.
qw_without_service_starts() {
    local policy=/usr/sbin/policy-rc.d
    if [[ -e $policy ]]; then
        "$@"
        return
    fi
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy"
    local status=0
    "$@" || status=$?
    rm -f "$policy"
    return "$status"
}

# qw_keep_ssh_service_off PKG...: an SSH server installed here only for the tests is not
# left enabled to start at boot.
qw_keep_ssh_service_off() {
    local pkg
    for pkg in "$@"; do
        if [[ $pkg == openssh-server ]] && [[ -d /run/systemd/system ]]; then
            systemctl disable --quiet ssh.service ssh.socket 2>/dev/null || true
            echo "note: openssh-server was installed for the tests only; its service is left off" >&2
        fi
    done
}

# qw_configure DIR [CMAKE-ARGS...]: configures DIR (Ninja on a fresh directory).
qw_configure() {
    local dir="$1"
    shift
    local generator=()
    if [[ ! -f "$dir/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
        generator=(-G Ninja)
    fi
    cmake -S "$qw_root" -B "$dir" "${generator[@]}" "$@"
}

# qw_build DIR [CMAKE-ARGS...]: configures DIR and builds all of it.
qw_build() {
    qw_configure "$@"
    cmake --build "$1" -j "$(nproc)"
}

# How many tests ctest runs at once: most of them wait (on a terminal, a child, a host), so
# four a core keep the cores busy; QW_TEST_JOBS sets it.
qw_test_jobs() {
    echo "${QW_TEST_JOBS:-$((4 * $(nproc)))}"
}
