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
#   QUORVEL_GAME     the game command; the world is added as its last
#                    argument, as stored in the link. Without it, zeta86,
#                    dosbox or dosbox-x is looked up on PATH, in that order.
#   QUORVEL_ZZT_DIR  the directory holding zzt.exe (and SUPERZ.EXE) and the
#                    worlds, for those engines (the current directory when
#                    unset).
#
# Standard input is passed untouched to every program run: when it is not a
# terminal the keys still unread by one run are the next run's keys, so this
# script never reads from it then.
set -u

me=quorvel.sh
carriage_return=$(printf '\r')
tab=$(printf '\t')
# DOSBox's own lines (banner, configuration, sound) go here, in the current
# directory, instead of over the catalogue.
dosbox_log=dosbox.log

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

# Runs the catalogue program once, with standard input as it is.
run_program() {
    "$program" ${resume:+"$resume"} ${player:+"$player"}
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

# A name for cd or an engine that cannot be taken for an option (or for
# "cd -").
as_path() {
    case $1 in
        -*) printf './%s' "$1" ;;
        *) printf '%s' "$1" ;;
    esac
}

# Sets `first` to the first character of $1 and `rest` to the others.
split_first() {
    rest=${1#?}
    first=${1%"$rest"}
}

# Sets `pair` to the two forms of the ASCII letter $1, lower case first
# ("aA"), or to nothing for any other character. Done in the shell itself,
# so that comparing names ignoring case needs no other program.
letter_pair() {
    case $1 in
        [aA]) pair=aA ;; [bB]) pair=bB ;; [cC]) pair=cC ;; [dD]) pair=dD ;;
        [eE]) pair=eE ;; [fF]) pair=fF ;; [gG]) pair=gG ;; [hH]) pair=hH ;;
        [iI]) pair=iI ;; [jJ]) pair=jJ ;; [kK]) pair=kK ;; [lL]) pair=lL ;;
        [mM]) pair=mM ;; [nN]) pair=nN ;; [oO]) pair=oO ;; [pP]) pair=pP ;;
        [qQ]) pair=qQ ;; [rR]) pair=rR ;; [sS]) pair=sS ;; [tT]) pair=tT ;;
        [uU]) pair=uU ;; [vV]) pair=vV ;; [wW]) pair=wW ;; [xX]) pair=xX ;;
        [yY]) pair=yY ;; [zZ]) pair=zZ ;;
        *) pair= ;;
    esac
}

# Sets `upper_text` to $1 with its ASCII letters in upper case, as DOS and
# the game compare names.
to_upper() {
    upper_rest=$1
    upper_text=
    while [ -n "$upper_rest" ]; do
        split_first "$upper_rest"
        upper_rest=$rest
        letter_pair "$first"
        if [ -n "$pair" ]; then
            first=${pair#?}
        fi
        upper_text=$upper_text$first
    done
}

# Sets `found` to the name of the file in directory $1 whose name is $2
# ignoring case, the exact name first; fails when there is none. A glob
# built from $2 ([tT] for a letter, ? for a character a glob would read)
# lets through only names that may match, and each is compared in full.
find_ignoring_case() {
    found=
    if [ -f "$1/$2" ]; then
        found=$2
        return 0
    fi
    to_upper "$2"
    wanted=$upper_text
    pattern=
    pattern_rest=$2
    while [ -n "$pattern_rest" ]; do
        split_first "$pattern_rest"
        pattern_rest=$rest
        letter_pair "$first"
        case $first in
            [\*\?\[\]\\]) pattern=$pattern'?' ;;
            *) if [ -n "$pair" ]; then pattern="${pattern}[$pair]"; else pattern=$pattern$first; fi ;;
        esac
    done
    saved_ifs=$IFS
    IFS=
    # shellcheck disable=SC2231 # the pattern is meant to be a glob
    for candidate in "$1"/$pattern; do
        to_upper "${candidate##*/}"
        if [ "$upper_text" = "$wanted" ] && [ -f "$candidate" ]; then
            found=${candidate##*/}
            break
        fi
    done
    IFS=$saved_ifs
    [ -n "$found" ]
}

# Finds what the built-in engines need, in the game directory `zzt_dir`:
# `game_exe`, the real name of the game program (SUPERZ.EXE for a Super ZZT
# world, whose address ends in .SZT; zzt.exe otherwise), and for a world,
# `world_dir` (the address's directory part with its slash, or empty) and
# `world_file`, the real name of the world's file there. Both are looked up
# as the game itself looks them up: ignoring case, and the world with .ZZT
# added when the address has no extension. Says what is missing and fails
# when either is not there, so that no game starts on some other world.
find_game_files() {
    game_name=zzt.exe
    to_upper "$world"
    case $upper_text in
        *.SZT) game_name=SUPERZ.EXE ;;
    esac
    if ! find_ignoring_case "$zzt_dir" "$game_name"; then
        say "no $game_name in \"$zzt_dir\" (looked for it ignoring case): put the game" \
            "there, or set QUORVEL_ZZT_DIR to its directory."
        return 1
    fi
    game_exe=$found
    world_dir=
    world_file=
    if [ -z "$world" ]; then
        return 0
    fi
    case $world in
        */*) world_dir=${world%/*}/ ;;
    esac
    wanted_file=${world##*/}
    case $wanted_file in
        '') ;;
        *.*) ;;
        *) wanted_file=$wanted_file.ZZT ;;
    esac
    if [ -z "$wanted_file" ] || ! find_ignoring_case "$zzt_dir/$world_dir" "$wanted_file"; then
        say "no world \"$world\" in \"$zzt_dir\" (looked for $world_dir$wanted_file" \
            "ignoring case)."
        return 1
    fi
    world_file=$found
}

# Zeta, in the game directory: "zeta86 -t WORLD" for ZZT, "zeta86 -e
# SUPERZ.EXE WORLD" for Super ZZT, the world under its file's real name.
run_zeta() {
    (
        CDPATH='' cd -- "$(as_path "$zzt_dir")" || exit
        if [ "$game_name" = SUPERZ.EXE ]; then
            set -- -e "$game_exe"
        elif [ -n "$world_file" ]; then
            set -- -t
        else
            set --
        fi
        if [ -n "$world_file" ]; then
            set -- "$@" "$(as_path "$world_dir$world_file")"
        fi
        exec zeta86 "$@"
    )
}

# Whether $1 holds a control character other than tab.
holds_control() {
    without_tabs=$1
    while :; do
        case $without_tabs in
            *"$tab"*) without_tabs=${without_tabs%%"$tab"*}${without_tabs#*"$tab"} ;;
            *) break ;;
        esac
    done
    case $without_tabs in
        *[[:cntrl:]]*) return 0 ;;
        *) return 1 ;;
    esac
}

# Sets `short_name` to DOSBox's short form of the file name $1 and
# `is_long` to yes when $1 is not a DOS name (DOSBox 0.74's rule: a blank,
# more than 8 characters before the first dot, or more than 3 after it).
# The short form is the upper-case name without blanks (and without leading
# dots when that is what made it long), its first six characters up to the
# first dot, "~1", and the first three characters after the last dot.
dos_short_name() {
    to_upper "$1"
    short_name=$upper_text
    compact=
    compact_rest=$short_name
    while [ -n "$compact_rest" ]; do
        split_first "$compact_rest"
        compact_rest=$rest
        [ "$first" = ' ' ] || compact=$compact$first
    done
    after_dot=
    case $compact in
        *.*) after_dot=${compact#*.} ;;
    esac
    stem=${compact%%.*}
    is_long=no
    if [ "$compact" = "$short_name" ] && [ "${#after_dot}" -le 3 ] && [ "${#stem}" -le 8 ]; then
        return 0
    fi
    is_long=yes
    if [ "${#after_dot}" -gt 3 ]; then
        while :; do
            case $compact in
                .*) compact=${compact#.} ;;
                *) break ;;
            esac
        done
        stem=${compact%%.*}
    fi
    while [ "${#stem}" -gt 6 ]; do
        stem=${stem%?}
    done
    extension=
    case $compact in
        *.*) extension=.${compact##*.} ;;
    esac
    while [ "${#extension}" -gt 4 ]; do
        extension=${extension%?}
    done
    short_name=$stem~1$extension
}

# Sets `dos_world` to the name under which the game in DOSBox sees the file
# `world_file` of `world_dir`: the name itself when it is a DOS name,
# otherwise DOSBox's short form, with a warning. DOSBox numbers the short
# forms of names that shorten alike in the order it meets them, so when
# another file there shortens (or is named) the same way this fails.
dos_world_name() {
    dos_short_name "$world_file"
    dos_world=$short_name
    if [ "$is_long" = no ]; then
        return 0
    fi
    saved_ifs=$IFS
    IFS=
    for other in "$zzt_dir/$world_dir"* "$zzt_dir/$world_dir".*; do
        other=${other##*/}
        case $other in
            . | .. | "$world_file") continue ;;
        esac
        [ -e "$zzt_dir/$world_dir$other" ] || continue
        dos_short_name "$other"
        if [ "$short_name" = "$dos_world" ]; then
            IFS=$saved_ifs
            say "DOSBox shows the game \"$world_file\" only by a short name such as" \
                "$dos_world, and \"$other\" shortens alike, so which is which cannot be" \
                "told; not starting DOSBox. Give the world a name of at most 8" \
                "characters and a 3-character extension."
            return 1
        fi
    done
    IFS=$saved_ifs
    say "DOSBox shows the game \"$world_file\" only by its short name $dos_world;" \
        "starting it on that."
}

# Sets `dosbox_line` to the command DOSBox types on drive C: to start the
# game, and `mount_dir` to the game directory's absolute path. DOSBox reads
# both through its own command line, so what it would misread is refused:
# <, > and | and control characters other than tab anywhere, and % and "
# in the directory, which stands in quotes; a % in the world is doubled,
# which DOSBox reads as one.
dosbox_command() {
    if ! mount_dir=$(CDPATH='' cd -P -- "$(as_path "$zzt_dir")" && pwd -P); then
        say "cannot enter the directory \"$zzt_dir\" for DOSBox."
        return 1
    fi
    case $mount_dir in
        *[\"%\<\>\|]*) unsafe=yes ;;
        *) if holds_control "$mount_dir"; then unsafe=yes; else unsafe=no; fi ;;
    esac
    if [ "$unsafe" = yes ]; then
        say "not starting DOSBox: the directory \"$mount_dir\" holds a character" \
            "DOSBox's command line would misread (\" % < > | or a control character)."
        return 1
    fi
    if [ "$game_name" = SUPERZ.EXE ]; then
        dosbox_line=superz.exe
    else
        dosbox_line=zzt.exe
    fi
    if [ -z "$world_file" ]; then
        return 0
    fi
    dos_world_name || return 1
    world_text=$world_dir$dos_world
    if [ "$game_name" = SUPERZ.EXE ]; then
        # Super ZZT adds .SZT to the name it is given.
        world_text=${world_text%.*}
    fi
    case $world_text in
        *[\<\>\|]*) unsafe=yes ;;
        *) if holds_control "$world_text"; then unsafe=yes; else unsafe=no; fi ;;
    esac
    if [ "$unsafe" = yes ]; then
        say "not starting DOSBox: the world \"$world_text\" holds a character" \
            "DOSBox's command line would misread (< > | or a control character)."
        return 1
    fi
    doubled=
    while :; do
        case $world_text in
            *%*)
                doubled=$doubled${world_text%%\%*}%%
                world_text=${world_text#*%}
                ;;
            *) break ;;
        esac
    done
    dosbox_line="$dosbox_line $doubled$world_text"
}

# DOSBox (or DOSBox-X, $1), with the game directory as drive C:. It never
# reports the game's exit status; its own is that of DOSBox.
run_dosbox() {
    dosbox_command || return 1
    engine_started=yes
    engine_label="$1 (its output is in $dosbox_log)"
    if [ "$1" = dosbox-x ]; then
        set -- dosbox-x -fastlaunch -nopromptfolder
    else
        set -- dosbox
    fi
    "$@" -noautoexec -c "mount c \"$mount_dir\"" -c "c:" -c "$dosbox_line" -c "exit" \
        >"$dosbox_log" 2>&1
}

# The user's own game command: QUORVEL_GAME split on blanks (without
# wildcard expansion), run in the current directory on the world as stored.
run_configured_game() {
    saved_ifs=$IFS
    IFS=" $tab"
    set -f
    # shellcheck disable=SC2086 # splitting the setting into words is meant
    set -- $QUORVEL_GAME
    set +f
    IFS=$saved_ifs
    if [ "$#" -eq 0 ]; then
        # Without this, the world itself would be run as the command.
        say "QUORVEL_GAME holds no command."
        return 1
    fi
    if [ -n "$world" ]; then
        set -- "$@" "$world"
    fi
    engine_started=yes
    "$@"
}

# Runs the game on `world`. Its status is the game's (DOSBox's, under
# DOSBox); `engine_started` says whether a game ran at all, since the
# messages differ, and `engine_label` names what ran.
run_game() {
    engine_started=no
    engine_label='the game'
    if [ -n "${QUORVEL_GAME:-}" ]; then
        run_configured_game
        return
    fi
    zzt_dir=${QUORVEL_ZZT_DIR:-.}
    for engine in zeta86 dosbox dosbox-x; do
        if command -v "$engine" >/dev/null 2>&1; then
            find_game_files || return 1
            if [ "$engine" = zeta86 ]; then
                engine_started=yes
                run_zeta
            else
                run_dosbox "$engine"
            fi
            return
        fi
    done
    say "no game to run \"$world\" with: set QUORVEL_GAME to the game command" \
        "(the world is added as its last argument), or put zeta86, dosbox or dosbox-x on PATH."
    return 1
}

find_program || exit 127

# Each run comes back to the category and selection the last one in this
# directory left (the program's --resume), unless QUORVEL_RESUME=0.
resume=--resume
if [ "${QUORVEL_RESUME:-}" = 0 ]; then
    resume=
fi
# The player's menu (the program's --player), unless QUORVEL_PLAYER=0.
player=--player
if [ "${QUORVEL_PLAYER:-}" = 0 ]; then
    player=
fi

while :; do
    # Only a batch this run of the program writes may be launched: one it
    # could not empty itself (a read-only rzp.bat) would otherwise start the
    # same world again and again.
    if [ -s rzp.bat ] && ! true 2>/dev/null >rzp.bat; then
        say "cannot empty rzp.bat, which still names a world (is it read-only?); stopping." \
            "Make it writable (chmod u+w rzp.bat) and start again."
        exit 1
    fi
    run_program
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
        if [ "$engine_started" = yes ]; then
            say "$engine_label ended with status $game_status."
        fi
        pause_if_terminal
    fi
done
