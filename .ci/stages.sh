# Sourced by .ci/run: each stage timed, with the compiler cache's hits and misses in it.

ci_stage_times=()

# ci_stage NAME COMMAND...: runs the command as one stage and prints "== NAME: N s".
ci_stage() {
    local name="$1"
    shift
    local start=$SECONDS
    if command -v ccache >/dev/null 2>&1; then ccache --zero-stats >/dev/null; fi
    echo "== $name ..."
    local status=0
    "$@" || status=$?
    local line="== $name: $((SECONDS - start)) s$(ci_cache_hits)"
    ((status == 0)) || line+=" FAILED (status $status)"
    echo "$line"
    ci_stage_times+=("$line")
    return "$status"
}

# ", compiler cache: H of N hit" when the stage compiled anything through the cache.
ci_cache_hits() {
    command -v ccache >/dev/null 2>&1 || return 0
    local stats hits misses
    stats="$(ccache --print-stats)"
    hits="$(awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { n += $2 } END { print n + 0 }' <<<"$stats")"
    misses="$(awk '$1 == "cache_miss" { print $2 }' <<<"$stats")"
    if ((hits + ${misses:-0} > 0)); then
        echo ", compiler cache: $hits of $((hits + misses)) hit"
    fi
}

# ci_beside NAME LOG COMMAND...: starts the command beside the stages to come, in a process
# group of its own, its output in LOG; ended with the run if the run ends first. It stays in
# the run's session: where the kernel shares the processor out by session first, a session
# of its own would have its half whatever its priority.
declare -A ci_beside_pids=() ci_beside_logs=()
ci_beside() {
    local name="$1" log="$2"
    shift 2
    echo "== $name: started beside the stages to come (output in $log)"
    set -m
    bash -c 'start=$SECONDS; status=0; "$@" || status=$?
             echo "$((SECONDS - start))" >"$0.seconds"; exit "$status"' "$log" "$@" \
        >"$log" 2>&1 </dev/null &
    ci_beside_pids[$name]=$!
    set +m
    ci_beside_logs[$name]="$log"
    trap ci_end_beside EXIT
}

ci_end_beside() {
    local pid
    for pid in "${ci_beside_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}

# ci_wait_beside NAME: waits for it; its output on a failure, and its time either way.
ci_wait_beside() {
    local name="$1" start=$SECONDS status=0
    local log="${ci_beside_logs[$name]}"
    wait "${ci_beside_pids[$name]}" || status=$?
    unset "ci_beside_pids[$name]"
    local line="== $name: $(cat "$log.seconds" 2>/dev/null || echo "?") s beside the others, $((SECONDS - start)) s waited for at the end"
    ci_stage_times+=("$line")
    if ((status != 0)); then
        cat "$log"
        echo "$line: FAILED (status $status)"
        return "$status"
    fi
    echo "$line"
}

ci_summary() {
    echo "== stage times"
    printf '%s\n' "${ci_stage_times[@]}"
    echo "== all: $SECONDS s"
}
