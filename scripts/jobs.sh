# The parallel jobs of a build or test run, sourced by scripts/build and
# scripts/test: -j N (or -jN) sets them, every core by default; on a
# shared machine fewer leave the others room.  Sets $jobs and leaves the
# remaining arguments in $rest (an array).
jobs=$(nproc)
rest=()
while [ $# -gt 0 ]; do
    case $1 in
        -j) jobs=${2:-}; shift 2 || shift ;;
        -j*) jobs=${1#-j}; shift ;;
        *) rest+=("$1"); shift ;;
    esac
done
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$(basename "$0"): -j takes a number of jobs of 1 or more, not '$jobs'" >&2
    exit 1
fi
