# The frame of a script test, sourced after `set -uo pipefail`: a scratch
# folder $work removed at exit, check() for each case, and finish() for
# the closing count and the exit status.
work=$(mktemp -d "/tmp/runsteps-$(basename "$0" .sh)-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0 checks=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
finish() {
    echo "$((checks - failures)) passed, $failures failed"
    [ $failures -eq 0 ]
}
