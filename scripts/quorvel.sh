#!/bin/sh
# Start script for POSIX shells. It runs the catalogue program in the current
# directory and plays the part a DOS command processor plays for quorvel.bat:
# whenever the program ends with the launch batch rzp.bat armed, it has the
# program's "play" start the game on the world the batch names, and then
# starts the program again, so the user is back in the catalogue after every
# game. The cycle stops when the batch is empty (Exit) or missing. The
# program itself reads and empties the batch, finds the world and the game
# and runs it (see quorvel play --help); this script holds no rule of its
# own about worlds or games.
#
# Settings, all from the environment:
#   QUORVEL_PROGRAM  the program to run; otherwise "quorvel" next to this
#                    script, then ../build/quorvel from it, then on PATH.
#   QUORVEL_RESUME   0: start each run in the main category (no --resume).
#   QUORVEL_PLAYER   0: do not pass --player.
#   QUORVEL_GAME, QUORVEL_ZZT_DIR: read by quorvel play (see there).
#
# Standard input is passed untouched to every program run: when it is not a
# terminal the keys still unread by one run are the next run's keys, so this
# script never reads from it then.
set -u

me=quorvel.sh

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

find_program() {
    program=
    if [ -n "${QUORVEL_PROGRAM:-}" ]; then
        case $QUORVEL_PROGRAM in
            */*) is_runnable_file "$QUORVEL_PROGRAM" && program=$QUORVEL_PROGRAM ;;
            *) program=$(command -v -- "$QUORVEL_PROGRAM") ;;
        esac
        [ -n "$program" ] && return 0
        say "QUORVEL_PROGRAM is set to \"$QUORVEL_PROGRAM\", which is not a program that can be run."
        return 1
    fi
    case $0 in
        */*) here=${0%/*} ;;
        *) here=. ;;
    esac
    for candidate in "$here/quorvel" "$here/../build/quorvel"; do
        if is_runnable_file "$candidate"; then
            program=$candidate
            return 0
        fi
    done
    program=$(command -v quorvel) && [ -n "$program" ] && return 0
    say "cannot find the quorvel program: it is not next to this script, not in ../build" \
        "from it and not on PATH. Build it, or set QUORVEL_PROGRAM to its path."
    return 1
}

find_program || exit 127
resume=--resume
[ "${QUORVEL_RESUME:-}" = 0 ] && resume=
player=--player
[ "${QUORVEL_PLAYER:-}" = 0 ] && player=

while :; do
    "$program" ${resume:+"$resume"} ${player:+"$player"}
    status=$?
    # Every ending of the program exits with 0; anything else (a signal, or
    # a program that could not run) stops the cycle rather than act on a
    # launch batch the program never saw.
    [ "$status" -ne 0 ] && exit "$status"
    # Ctrl-C in a game ends the game, not the cycle.
    trap ':' INT
    "$program" play --batch rzp.bat
    status=$?
    trap - INT
    case $status in
        0) ;;
        2) exit 1 ;;  # a batch that cannot be read, emptied or run: said why
        3) exit 0 ;;  # the batch is empty or missing: Exit
        *) pause_if_terminal ;;
    esac
done
