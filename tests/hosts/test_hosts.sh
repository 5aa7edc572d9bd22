#!/usr/bin/env bash
# Test hosts on a network of their own: network namespaces on a bridge (10.77.0.0/24), each
# server with its own host name, /run (login records at /run/utmp), accounts and sshd.
#
#   test_hosts.sh up DIR BINDIR   makes them in DIR (empty, root only); BINDIR holds SEND
#                                 and userlist, on the servers' PATH (d's PATH has neither)
#   test_hosts.sh down DIR        removes them, once the test has ended their processes
#
# a (10.77.0.1) is the client; b, c and d (.2, .3, .4) are servers. DIR/client holds the
# client's key, known_hosts and ssh_config; DIR/<host>/utmp its records.
set -euo pipefail

readonly hosts=(a b c d)
readonly servers=(b c d)

address() {
    case "$1" in a) echo 10.77.0.1 ;; b) echo 10.77.0.2 ;; c) echo 10.77.0.3 ;; d) echo 10.77.0.4 ;; esac
}

namespace() { echo "$(cat "$dir/prefix")$1"; }

# When a process started (clock ticks after boot), empty when it is gone. comm may hold
# blanks, so the fields are counted after its closing parenthesis.
start_time() {
    local stat fields
    stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
    stat="${stat##*) }"
    read -r -a fields <<<"$stat"
    echo "${fields[19]}"
}

# Namespaces are named after the test process that made them (its pid and start time, then
# this script's pid), so that those of a test killed part-way, and their daemons, go at the
# next start.
remove_stale_namespaces() {
    local ns pid
    ip netns list 2>/dev/null | while read -r ns _; do
        [[ "$ns" =~ ^qw([0-9]+)\.([0-9]+)\.[0-9]+-[abcd]$ ]] || continue
        [[ "$(start_time "${BASH_REMATCH[1]}")" == "${BASH_REMATCH[2]}" ]] && continue
        for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
        ip netns del "$ns" 2>/dev/null || true
    done
}

# The test has ended their processes by then: it holds each by a pidfd, which a shell cannot,
# so that no pid taken again meanwhile by another process is killed.
down() {
    [[ -f "$dir/prefix" ]] || return 0
    local ns
    for ns in "${hosts[@]}"; do ip netns del "$(namespace "$ns")" 2>/dev/null || true; done
    rm -f "$dir/prefix"
}

make_network() {
    local a h
    a="$(namespace a)"
    for h in "${hosts[@]}"; do ip netns add "$(namespace "$h")"; done
    ip -n "$a" link add br0 type bridge
    ip -n "$a" addr add 10.77.0.1/24 dev br0
    for h in "${servers[@]}"; do
        ip -n "$a" link add "to$h" type veth peer name eth0 netns "$(namespace "$h")"
        ip -n "$a" link set "to$h" master br0 up
        ip -n "$(namespace "$h")" addr add "$(address "$h")/24" dev eth0
        ip -n "$(namespace "$h")" link set eth0 up
        ip -n "$(namespace "$h")" link set lo up
        ip netns exec "$(namespace "$h")" sh -c "echo 0 >/proc/sys/net/ipv4/ip_forward"
    done
    ip -n "$a" link set br0 up
    ip -n "$a" link set lo up
    # Beyond c nothing answers: c does not forward, so a connection there times out.
    ip -n "$a" route add 10.77.9.0/24 via 10.77.0.3
}

make_client() {
    local c="$dir/client" h
    mkdir -p "$c/home"
    ssh-keygen -q -t ed25519 -N '' -C quillwire-test -f "$c/id_ed25519"
    ssh-keygen -q -t ed25519 -N '' -C not-authorized -f "$c/other_key"
    cp "$c/id_ed25519.pub" "$c/authorized_keys"
    : >"$c/known_hosts"
    for h in b c d; do
        echo "$(address "$h"),host$h $(cut -d' ' -f1,2 "$dir/$h/host_key.pub")" >>"$c/known_hosts"
    done
    # A name whose recorded key is b's while the host behind it is c: a changed key.
    echo "changed $(cut -d' ' -f1,2 "$dir/b/host_key.pub")" >>"$c/known_hosts"
    cat >"$c/ssh_config" <<CONFIG
Host nokey
  HostName 10.77.0.2
  IdentityFile $c/other_key
Host stranger
  HostName 10.77.0.2
  HostKeyAlias stranger
Host changed
  HostName 10.77.0.3
  HostKeyAlias changed
Host closed
  HostName 10.77.0.3
  Port 2222
Host silent
  HostName 10.77.9.9
Host hostb
  HostName 10.77.0.2
Host hostc
  HostName 10.77.0.3
Host hostd
  HostName 10.77.0.4
Host * !nokey
  IdentityFile $c/id_ed25519
Host *
  User root
  IdentitiesOnly yes
  UserKnownHostsFile $c/known_hosts
  GlobalKnownHostsFile /dev/null
  IdentityAgent none
CONFIG
}

make_server_files() {
    local h="$1" bindir="$2" path
    local d="$dir/$h"
    mkdir -p "$d/home"
    ssh-keygen -q -t ed25519 -N '' -C "host$h" -f "$d/host_key"
    : >"$d/utmp"
    {
        echo "root:x:0:0:root:$d/home:/bin/sh"
        grep -E '^(sshd|nobody):' /etc/passwd
        case "$h" in
        b) echo "bob:x:2001:2001::/nonexistent:/bin/sh"
           echo "bea:x:2002:2002::/nonexistent:/bin/sh"
           # For the benchmark: twenty more, u01 (2101) to u20 (2120).
           for n in $(seq -w 1 20); do echo "u$n:x:$((2100 + 10#$n)):2100::/nonexistent:/bin/sh"; done ;;
        c) echo "carol:x:2003:2003::/nonexistent:/bin/sh" ;;
        d) echo "dan:x:2004:2004::/nonexistent:/bin/sh" ;;
        esac
    } >"$d/passwd"
    path="$bindir:/usr/bin:/bin"
    # d has neither command, even where the machine has them installed in /usr/bin: its
    # PATH is an empty directory of its own.
    if [[ "$h" == d ]]; then
        path="$d/bin"
        mkdir -p "$path"
    fi
    cat >"$d/sshd_config" <<CONFIG
ListenAddress $(address "$h")
HostKey $d/host_key
PidFile $d/sshd.pid
AuthorizedKeysFile $dir/client/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitUserRC no
PrintMotd no
PrintLastLog no
MaxStartups 100
SetEnv PATH=$path
LogLevel ERROR
CONFIG
}

start_server() {
    local h="$1" d="$dir/$1"
    # The namespace's own /run holds its login records and sshd's privilege separation.
    ip netns exec "$(namespace "$h")" unshare --uts --mount --propagation private sh -c "
        hostname host$h &&
        mount -t tmpfs -o mode=0755 tmpfs /run &&
        mkdir -m 0755 /run/sshd &&
        ln -s '$d/utmp' /run/utmp &&
        mount --bind '$d/passwd' /etc/passwd &&
        exec /usr/sbin/sshd -D -e -f '$d/sshd_config'" </dev/null >>"$d/sshd.log" 2>&1 &
}

wait_for_server() {
    local h="$1" try
    # Up to a minute: a busy machine starts sshd slowly.
    for try in $(seq 600); do
        if ip netns exec "$(namespace a)" bash -c "exec 3<>/dev/tcp/$(address "$h")/22" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "test_hosts: sshd on host$h did not start: $(cat "$dir/$h/sshd.log")" >&2
    return 1
}

up() {
    local bindir="$1" h
    remove_stale_namespaces
    echo "qw$PPID.$(start_time "$PPID").$$-" >"$dir/prefix"
    make_network
    for h in "${servers[@]}"; do make_server_files "$h" "$bindir"; done
    make_client
    for h in "${servers[@]}"; do start_server "$h"; done
    for h in "${servers[@]}"; do wait_for_server "$h"; done
}

case "${1:-}" in
up)
    dir="$2"
    up "$3"
    ;;
down)
    dir="$2"
    down
    ;;
*)
    echo "usage: test_hosts.sh up DIR BINDIR | down DIR" >&2
    exit 2
    ;;
esac
