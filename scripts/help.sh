# --help and --version of every shell script of the project, sourced
# before the script does anything else:
#
#   . "$root/scripts/help.sh" "$@"
#
# --help anywhere among the arguments (before a "--") prints the script's
# leading comment, its usage, on standard output; --version prints its
# name, the release and the commit (scripts/version).  Either ends the
# script with status 0: nothing is set up, built or run.
for _arg in "$@"; do
    case $_arg in
        --) break ;;
        -h|--help) sed -n '2,/^[^#]/{/^#/!d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
        --version)
            # scripts/NAME is NAME, another folder's script folder/NAME.
            _name=$(basename "$0")
            [ "$(basename "$(dirname "$0")")" = scripts ] || _name="$(basename "$(dirname "$0")")/$_name"
            echo "$_name $("$(dirname "${BASH_SOURCE[0]}")/version")"
            exit 0 ;;
    esac
done
unset _arg
