#!/bin/sh
# Start script for POSIX shells. It runs the catalogue program in the current
# directory and plays the part a DOS command processor plays for quorvel.bat:
# whenever the program ends with the launch batch rzp.bat armed, it runs the
# game on the world named in that batch's first line and then starts the
# program again, so the user is back in the catalogue after every game. The
# cycle stops when the program leaves rzp.bat empty (Exit) or missing.
#
# Settings, all from the environment:
#   QUORVEL_PROGRAM  the program to run; otherwise "quorvel" next to this
#                    script, then ../build/quorvel from it, then on PATH.
#   QUORVEL_GAME     the game command; the world is added as one argument.
#                    Without it, zeta86 or else dosbox is looked up on PATH.
#   QUORVEL_ZZT_DIR  the directory holding zzt.exe for those two defaults
#                    (the current directory when unset).
#
# Standard input is passed untouched to every program run: when it is not a
# terminal the keys still unread by one run are the next run's keys, so this
# script never reads from it then.
set -u

me=quorvel.sh
carriage_return=$(printf '\r')

say() {
    printf '%s: %s\n' "$me" "$*" >&2
}

# After a message, the program's next screen would hide it at once; on a
# terminal, give the user the time to read it.
pause_if_terminal() {
    if [ -t 0 ]; then
        printf '%s: press Enter to return to the catalogue.\n' "$me" >&2
        read -r _ || :
    fi
}

is_runnable_file() {
    [ -f "$1" ] && [ -x "$1" ]
}

# The directory of this script, absolute, for the program's usual places.
script_dir() {
    case $0 in
        */*) dir=${0%/*} ;;
        *) dir=. ;;
    esac
    CDPATH='' cd -P -- "$dir" && pwd -P
}

find_program() {
    program=
    if [ -n "${QUORVEL_PROGRAM:-}" ]; then
        case $QUORVEL_PROGRAM in
            */*) is_runnable_file "$QUORVEL_PROGRAM" && program=$QUORVEL_PROGRAM ;;
            *) program=$(command -v -- "$QUORVEL_PROGRAM") ;;
        esac
        if [ -z "$program" ]; then
            say "QUORVEL_PROGRAM is set to \"$QUORVEL_PROGRAM\", which is not a program that can be run."
            return 1
        fi
        return 0
    fi
    if here=$(script_dir); then
        for candidate in "$here/quorvel" "$here/../build/quorvel"; do
            if is_runnable_file "$candidate"; then
                program=$candidate
                return 0
            fi
        done
    fi
    if program=$(command -v quorvel) && [ -n "$program" ]; then
        return 0
    fi
    say "cannot find the quorvel program: it is not next to this script, not in ../build" \
        "from it and not on PATH. Build it, or set QUORVEL_PROGRAM to its path."
    return 1
}

# Sets `world` from the first line of an armed rzp.bat: the text after
# "zzt.exe ", without the CR of the line end and without trailing blanks.
read_world() {
    line=
    IFS= read -r line <rzp.bat || [ -n "$line" ] || return 1
    line=${line%"$carriage_return"}
    case $line in
        "zzt.exe "*) ;;
        *) return 1 ;;
    esac
    world=${line#"zzt.exe "}
    trailing=${world##*[! ]}
    world=${world%"$trailing"}
}

# A name for cd that cannot be taken for an option or for "cd -".
as_path() {
    case $1 in
        -*) printf './%s' "$1" ;;
        *) printf '%s' "$1" ;;
    esac
}

# Whether DOSBox's command line would read more into the text than a name:
# its quotes, redirections, pipes, batch variables, the escape characters of
# the shells it imitates, and control characters such as CR and LF, which
# would end the command early.
unsafe_for_dosbox() {
    case $1 in
        *[\"%\<\>\|\&^[:cntrl:]]*) return 0 ;;
        *) return 1 ;;
    esac
}

# The user's own game command: QUORVEL_GAME split on blanks (without
# wildcard expansion), run in the current directory.
run_configured_game() {
    saved_ifs=$IFS
    IFS=' 	'
    set -f
    # shellcheck disable=SC2086 # splitting the setting into words is meant
    set -- $QUORVEL_GAME
    set +f
    IFS=$saved_ifs
    if [ "$#" -eq 0 ]; then
        # Without this, the world itself would be run as the command.
        game_started=no
        say "QUORVEL_GAME holds no command."
        return 1
    fi
    if [ -n "$world" ]; then
        set -- "$@" "$world"
    fi
    "$@"
}

# Zeta, in the directory of zzt.exe. It opens only an existing file, so a
# world named without its extension gets ".ZZT".
run_zeta() {
    (
        CDPATH='' cd -- "$(as_path "$zzt_dir")" || exit
        if [ -z "$world" ]; then
            exec zeta86
        elif [ -f "$world" ]; then
            exec zeta86 -t "$world"
        else
            exec zeta86 -t "$world.ZZT"
        fi
    )
}

# DOSBox, with the directory of zzt.exe as drive C:. The directory and the
# world pass through DOSBox's own command parser, so anything it would treat
# as more than a name is refused.
run_dosbox() {
    if ! mount_dir=$(CDPATH='' cd -P -- "$(as_path "$zzt_dir")" && pwd -P); then
        game_started=no
        say "cannot enter the directory \"$zzt_dir\" for DOSBox."
        return 1
    fi
    if unsafe_for_dosbox "$mount_dir"; then
        say "not starting DOSBox: the directory \"$mount_dir\" holds a character" \
            "DOSBox's command line would misread (\" % < > | & ^ or a control character)."
        game_started=no
        return 1
    fi
    if unsafe_for_dosbox "$world"; then
        say "not starting DOSBox: the address \"$world\" holds a character" \
            "DOSBox's command line would misread (\" % < > | & ^ or a control character)."
        game_started=no
        return 1
    fi
    game_line=zzt.exe
    if [ -n "$world" ]; then
        game_line="zzt.exe $world"
    fi
    dosbox -noautoexec -c "mount c \"$mount_dir\"" -c "c:" -c "$game_line" -c "exit"
}

# Runs the game on `world`. Its status is the game's; `game_started` says
# whether a game ran at all, since the messages differ.
run_game() {
    game_started=yes
    if [ -n "${QUORVEL_GAME:-}" ]; then
        run_configured_game
        return
    fi
    zzt_dir=${QUORVEL_ZZT_DIR:-.}
    if command -v zeta86 >/dev/null 2>&1; then
        run_zeta
    elif command -v dosbox >/dev/null 2>&1; then
        run_dosbox
    else
        game_started=no
        say "no game to run \"$world\" with: set QUORVEL_GAME to the game command" \
            "(the world is added as its last argument), or put zeta86 or dosbox on PATH."
        return 1
    fi
}

find_program || exit 127

# Each run comes back to the category and selection the last one in this
# directory left (the program's --resume), unless QUORVEL_RESUME=0.
resume=--resume
if [ "${QUORVEL_RESUME:-}" = 0 ]; then
    resume=
fi

while :; do
    "$program" ${resume:+"$resume"}
    status=$?
    # Every ending of the program exits with 0; anything else (a signal, or
    # a program that could not run) stops the cycle rather than replay a
    # launch batch the program never saw.
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
    if [ ! -s rzp.bat ]; then
        exit 0
    fi
    if ! read_world; then
        say "rzp.bat does not start with \"zzt.exe \"; stopping."
        exit 1
    fi
    # Ctrl-C in a game ends the game, not the cycle: the script catches it
    # (a caught signal is back to its default in the game itself) and goes
    # on to the catalogue.
    trap ':' INT
    run_game
    game_status=$?
    trap - INT
    # A failed game is no reason to leave the catalogue.
    if [ "$game_status" -ne 0 ]; then
        if [ "$game_started" = yes ]; then
            say "the game ended with status $game_status."
        fi
        pause_if_terminal
    fi
done
