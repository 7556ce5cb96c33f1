#!/bin/sh
# Start script for POSIX shells: the part a DOS command processor plays for
# quorvel.bat. It runs the catalogue program in the current directory and,
# whenever the program leaves the launch batch rzp.bat armed, has the
# program's "play" start the game on it (see quorvel play --help), then runs
# the program again; the cycle stops at an empty or missing batch (Exit), or
# when play was stopped by SIGHUP or SIGTERM.
# It holds no rule of its own about worlds or games.
#
# Settings, from the environment: QUORVEL_PROGRAM, the program (otherwise
# "quorvel" next to this script, then ../build/quorvel from it, then on
# PATH); QUORVEL_RESUME=0 and QUORVEL_PLAYER=0 leave out --resume and
# --player; QUORVEL_GAME and QUORVEL_ZZT_DIR are read by quorvel play.
#
# Standard input is passed untouched to every program run: when it is not a
# terminal, the keys one run leaves unread are the next run's keys.
set -u

# A closed standard stream gets /dev/null before anything is opened, so that
# no file the script or the program opens later becomes descriptor 0, 1 or
# 2: a closed input then reads as its end, and a closed output goes nowhere.
# "true" rather than ":", whose failed redirection would end the shell.
{ true 9<&0; } 2>/dev/null || exec </dev/null
{ true 9>&1; } 2>/dev/null || exec >/dev/null
true 9>&2 || exec 2>/dev/null

me=quorvel.sh

say() {
    printf '%s: %s\n' "$me" "$*" >&2
}

# On a terminal, time to read a message before the next screen hides it.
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
    # Every ending of the program exits with 0; anything else (a signal, a
    # program that could not run) stops rather than act on a batch it never saw.
    [ "$status" -ne 0 ] && exit "$status"
    # An empty or missing batch (Exit) ends the cycle; the tests only look at
    # the file's type and size. Anything else is for play to read, or refuse.
    if [ ! -L rzp.bat ] && { [ ! -e rzp.bat ] || { [ -f rzp.bat ] && [ ! -s rzp.bat ]; }; }; then
        exit 0
    fi
    # Ctrl-C in a game ends the game, not the cycle.
    trap ':' INT
    "$program" play --batch rzp.bat
    status=$?
    trap - INT
    case $status in
        0) ;;
        2) exit 1 ;;  # a batch that cannot be read, emptied or run: said why
        3) exit 0 ;;  # the batch is empty or missing: Exit
        # SIGHUP or SIGTERM stopped play, which passed it on to the game and
        # removed what it made: the cycle ends with that status.
        129 | 143) exit "$status" ;;
        *) pause_if_terminal ;;
    esac
done
