# Shared by script/test, script/run and .ci/run: installs what a fresh Debian machine lacks,
# then configures and builds the project. Source it; it defines functions only.

# Packages every build needs (the top-level CMake file also looks for GoogleTest).
qw_build_packages=(g++ cmake ninja-build pkg-config libncurses-dev libgpm-dev googletest
    libgtest-dev libgmock-dev libbenchmark-dev)
# What the tests add: tmux for the real-terminal tests, clang and its runtime for fuzzing.
qw_test_packages=(tmux clang libclang-rt-14-dev openssh-server openssh-client iproute2)

qw_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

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
    apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"
}

# qw_build DIR [CMAKE-ARGS...]: configures DIR (Ninja on a fresh directory) and builds it.
qw_build() {
    local dir="$1"
    shift
    local generator=()
    if [[ ! -f "$dir/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
        generator=(-G Ninja)
    fi
    cmake -S "$qw_root" -B "$dir" "${generator[@]}" "$@"
    cmake --build "$dir" -j "$(nproc)"
}
