#!/bin/sh
# Installs a downloaded build of Zell War once the game has closed. The game writes this file
# unchanged into its update folder and runs it as
#   sh install.sh ARCHIVE STAGING INSTALL LOG FAILURE_NOTE [GAME_PID]
# It waits for the game's process to end, unpacks the archive into the staging folder, puts the
# new build together beside the installation (a copy of it with the archive's "Zell-War" files
# over it), checks the whole new folder, and swaps the two folders by rename, keeping the old build
# until the swap is done and putting it back when a step fails. Whatever happens it starts a game
# again: the new one, or the old one after a failure, which finds the reason in the failure note.
# For its whole run it holds a lock on "INSTALL.lock", so that a game started meanwhile leaves the
# folders beside the installation alone and waits.

archive=$1
staging=$2
install=$3
logfile=$4
failure=$5
awaited=${6:-0}

# The tools' own messages, in words the game can read back for the player.
LC_ALL=C
export LC_ALL

# Beside the installation, so that the swap is two renames on one file system.
incoming="$install.incoming"
previous="$install.previous"
lock="$install.lock"

# What the step that failed said: kept in memory, so that it survives a full disk until the note
# can be written, after the space the installer took has been given back.
said=''
# Set once the swap begins.
swapping=0

log() {
    printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$1" >> "$logfile"
}

# Runs one step; its messages go into the log when it succeeds, and are kept for the failure note
# when it fails, so that the note names the system's reason for the step that failed.
step() {
    if said=$("$@" 2>&1); then
        [ -z "$said" ] || printf '%s\n' "$said" >> "$logfile"
        said=''
        return 0
    else
        stepStatus=$?
        return "$stepStatus"
    fi
}

# An old build stranded beside a missing installation (an installer stopped between the two
# renames, or the machine went down there) is the installation.
restore_previous() {
    if [ ! -e "$install" ] && [ -d "$previous" ] && [ ! -L "$previous" ]; then
        mv "$previous" "$install" && log 'Put the old build back.'
    fi
}

# The game replaces this shell, so that nothing of the installer lingers: not the lock, not the
# signals it ignores.
start_game() {
    log 'Starting the game...'
    exec 9>&-
    trap - TERM INT HUP
    cd "$install" || exit 1
    exec ./zellwar < /dev/null > /dev/null 2>&1
}

# The old build is whole again by now (it was never touched, or it was put back), so the player
# gets a game back and, through the note, the reason.
broken() {
    trap '' TERM INT HUP
    restore_previous
    # The room the installer took first, so that a full disk can take the note.
    rm -rf "$staging" "$incoming"
    log "$1"
    log 'The update could not be installed. Your game is untouched.'
    log "The download is still at: $archive"
    [ -z "$said" ] || printf '%s\n' "$said" >> "$logfile"
    # The reason on the first line, then the first of the system's messages that says why.
    { printf '%s\n' "$1"; printf '%s\n' "$said" | head -c 2048; } > "$failure"
    start_game
    exit 1
}

# The new build is in place: what is left is tidying up.
finish() {
    trap '' TERM INT HUP
    rm -rf "$previous" "$staging"
    rm -f "$archive"
    log 'Done.'
    start_game
}

# A stop once the new build has been moved into place finishes the install; before that, it is a
# failure like any other.
stopped() {
    if [ "$swapping" = 1 ] && [ ! -e "$incoming" ] && [ -d "$install" ]; then
        finish
    fi
    broken 'The installer was stopped before it finished.'
}

# Held until this shell ends or starts the game; a crashed installer holds nothing.
locked=0
if { command exec 9>> "$lock"; } 2> /dev/null; then
    if ! flock -n 9; then
        log 'Waiting for another installer to finish...'
        flock 9
    fi
    locked=1
fi
log 'Updating Zell War'
if [ "$awaited" != 0 ]; then
    # A game that has ended but is not yet reaped by its parent still answers kill -0.
    log 'Waiting for the game to close...'
    while kill -0 "$awaited" 2> /dev/null; do
        case "$(sed -n 's/^State:[[:space:]]*//p' "/proc/$awaited/status" 2> /dev/null)" in
            Z*) break ;;
        esac
        sleep 0.2
    done
fi
rm -f "$failure"
# Where the lock cannot be made, neither can the new build nor the swap.
[ "$locked" = 1 ] || broken 'Could not write beside the installation, so it is left untouched.'
# From here a stop (a logout, a shutdown, a Ctrl-C) is a failure like any other: the old build is
# put back if need be and started, and the note says what happened.
trap stopped TERM INT HUP
restore_previous
log 'Unpacking...'
rm -rf "$staging" "$incoming"
step unzip -q -o "$archive" -d "$staging" || broken 'Could not unpack the archive.'
# The game checked the entries before it wrote this script; whatever is not a plain file or folder
# here all the same is refused before any of it reaches the installation.
[ -z "$(find "$staging" ! -type f ! -type d)" ] ||
    broken 'The archive holds a link or a special file, which is never installed.'
[ -f "$staging/Zell-War/zellwar" ] ||
    broken 'The archive does not hold Zell-War/zellwar, so the installation is left untouched.'
log 'Installing...'
step cp -pR "$install" "$incoming" ||
    broken 'Could not copy the installation to put the new build together beside it.'
step cp -R --remove-destination "$staging/Zell-War/." "$incoming/" ||
    broken 'Could not put the new build together beside the installation.'
step chmod +x "$incoming/zellwar" || broken 'Could not mark zellwar as a program.'
# The whole new folder: every file of the archive, and every file of the old build that the
# archive does not replace (the player's settings among them).
(cd "$staging/Zell-War" && find . -type f) | while IFS= read -r name; do
    cmp -s "$staging/Zell-War/$name" "$incoming/$name" || exit 1
done || broken 'The new build did not arrive whole.'
(cd "$install" && find . -type f) | while IFS= read -r name; do
    [ -f "$staging/Zell-War/$name" ] || cmp -s "$install/$name" "$incoming/$name" || exit 1
done || broken 'The new build did not arrive whole.'
sync
rm -rf "$previous"
swapping=1
step mv "$install" "$previous" || broken 'Could not move the old build aside.'
if ! step mv "$incoming" "$install"; then
    mv "$previous" "$install" || log "Could not put the old build back; it is at: $previous"
    broken 'Could not move the new build into place.'
fi
finish
