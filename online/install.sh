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
# folders beside the installation alone and waits. The game takes that lock before it starts this
# script and hands it over on descriptor 9, so that it is held from the player's click on; started
# without it, the script takes it itself, and without the lock it installs nothing. While it works,
# the lock file says "installing PID"; as it starts the game it says "done PID", so that a lock
# found free with the file still saying "installing" was left by an installer stopped part way.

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
# The failure note's room, taken as the installer starts: a disk filled meanwhile, and kept full by
# another program, still takes the note, written over it.
room="$failure.room"
roomBytes=4096

# What the step that failed said: kept in memory, so that it survives a full disk until it is in the
# note.
said=''
# Set once the swap begins.
swapping=0
# Set once this installer holds the lock.
locked=0
# Set when the installer before this one was stopped part way.
leftUnfinished=0

# A line that a full disk cannot take is lost quietly: the note carries the reason.
log() {
    { printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$1" >> "$logfile"; } 2> /dev/null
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
    if [ "$locked" = 1 ]; then
        { printf 'done %s\n' "$$" > "$lock"; } 2> /dev/null
    fi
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
    give_up "$1"
}

# Says why in the note and then in the log, and starts the old game, which reads the note.
give_up() {
    write_note "$1"
    log "$1"
    log 'The update could not be installed. Your game is untouched.'
    log "The download is still at: $archive"
    [ -z "$said" ] || printf '%s\n' "$said" >> "$logfile"
    start_game
    exit 1
}

# The reason on the first line, then the first of the system's messages that says why: over the
# room kept for the note, which takes no more of the disk, or, without one, in a file of its own.
write_note() {
    note=$(printf '%s\n' "$1"; printf '%s\n' "$said" | head -c 2048)
    if [ -f "$room" ] && mv -f "$room" "$failure" 2> /dev/null; then
        { printf '%s\n' "$note" | head -c "$roomBytes" 1<> "$failure"; } 2> /dev/null
        # What is left of the room after the note goes; a note over it reads the same without.
        noteBytes=$(( ${#note} + 1 ))
        [ "$noteBytes" -le "$roomBytes" ] || noteBytes=$roomBytes
        truncate -s "$noteBytes" "$failure" 2> /dev/null
    else
        { printf '%s\n' "$note" | head -c "$roomBytes" > "$failure"; } 2> /dev/null
    fi
}

# The new build is in place: what is left is tidying up.
finish() {
    trap '' TERM INT HUP
    rm -rf "$previous" "$staging"
    rm -f "$archive" "$room"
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

# Sizes in KB as the player reads them: from 10 MB on in MB, rounded up or down as $2 says.
size_text() {
    if [ "$1" -lt 10240 ]; then
        printf '%s KB' "$1"
    elif [ "$2" = up ]; then
        printf '%s MB' "$(( ($1 + 1023) / 1024 ))"
    else
        printf '%s MB' "$(( $1 / 1024 ))"
    fi
}

# Held until this shell ends or starts the game. A lock that cannot be had is no lock: a missing
# or failing flock refuses the install.
refused=''
handed=0
another_ran=0
# shellcheck disable=SC3013 # -ef is known to dash, bash and busybox sh alike
if [ "/proc/$$/fd/9" -ef "$lock" ]; then
    handed=1
elif ! { command exec 9>> "$lock"; } 2> /dev/null; then
    refused='Could not write beside the installation, so it is left untouched.'
fi
if [ -z "$refused" ]; then
    if command -v flock > /dev/null 2>&1; then
        # A game holds the lock too, for a moment as it starts; an installer writes in it.
        before=$(cat "$lock" 2> /dev/null)
        said=$(flock -n 9 2>&1)
        taken=$?
        if [ "$taken" = 1 ]; then
            log 'Waiting for another installer to finish...'
            said=$(flock 9 2>&1)
            taken=$?
            [ "$(cat "$lock" 2> /dev/null)" = "$before" ] || another_ran=1
        fi
        if [ "$taken" = 0 ]; then
            locked=1
            said=''
        else
            refused='The installer could not lock the installation, so it is left untouched.'
        fi
    elif [ "$handed" = 1 ]; then
        locked=1
    else
        refused='The installer could not lock the installation (the program flock is missing), so it is left untouched.'
    fi
fi
if [ "$locked" = 1 ]; then
    # The installer waited for finished and started the game: this one would only start another.
    case "$another_ran $(cat "$lock" 2> /dev/null)" in
        '1 done '*)
            log 'Another installer has just installed the update and started the game; this one leaves it at that.'
            exit 0
            ;;
    esac
    # An installer that was stopped before it started the game left "installing" behind.
    case "$(cat "$lock" 2> /dev/null)" in
        installing*) leftUnfinished=1 ;;
    esac
    { printf 'installing %s\n' "$$" > "$lock"; } 2> /dev/null
fi
rm -f "$failure"
# The game sets the room aside as it writes this script, so that a disk full by now still takes the
# note; made here when it is missing. Empty lines: a note written over less than all of it still
# reads as the note.
if [ "$(stat -c %s "$room" 2> /dev/null)" != "$roomBytes" ]; then
    { head -c "$roomBytes" /dev/zero | tr '\0' '\n' > "$room"; } 2> /dev/null
fi
# From here a stop (a logout, a shutdown, a Ctrl-C) is a failure like any other: the old build is
# put back if need be and started, and the note says what happened. Without the lock, nothing
# beside the installation is the installer's to mend: a stop says why it installs nothing.
if [ "$locked" = 1 ]; then
    trap stopped TERM INT HUP
else
    trap 'give_up "$refused"' TERM INT HUP
fi

# The rest runs with descriptor 9 closed. The shell keeps the lock on a copy of it that it marks
# close-on-exec, so that no program started from here holds the lock: an installer killed outright
# (SIGKILL, or the machine stopping) leaves none behind in the programs it started.
{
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
[ -z "$refused" ] || give_up "$refused"
restore_previous
# What an installer stopped part way left is no part of the installation, and its room counts as free:
# the unpacked update and the new build it was putting together, and the old build it had moved aside
# once the new one was in place (the lock file still says "installing" when an installer was stopped
# before it started the game; a folder there otherwise is only cleared for the swap, once the new build
# is whole).
rm -rf "$staging" "$incoming"
if [ "$leftUnfinished" = 1 ] && [ -d "$install" ] && [ -d "$previous" ] && [ ! -L "$previous" ]; then
    rm -rf "$previous" && log 'Removed the old build a stopped installer left beside the installation.'
fi
# The room the install takes at its peak, against the room left on the disks it writes to, said
# before anything is touched. The staging folder takes the unpacked update; beside the installation,
# a copy of it takes what the installation does, and then the update's files go over the copy, each
# replaced file removed before its new one is written, so that a replaced file takes only what its
# new one is larger. Files take whole blocks of their disk, and folders a block where the disk gives
# them one; all of it adds up where the two are on one disk.
stagingDisk=${staging%/*}
block_bytes() {
    stat -f -c %S "$1" 2> /dev/null
}
# What a new folder takes: nothing where the disk keeps folders outside its blocks, else a block.
folder_bytes() {
    if [ "$(stat -c %b "$1" 2> /dev/null)" = 0 ]; then echo 0; else block_bytes "$1"; fi
}
# The installation's folders and files as "type 512-byte-blocks path"; names that hold a line break
# are left out, so that the update's files by those names count as added.
installed() {
    cd "$install" && find . ! -name "$(printf '*\n*')" -printf '%y %b %P\n' 2> /dev/null
}
estimate=$( { installed; echo; unzip -Z "$archive" 2> /dev/null; } | awk \
    -v stageBlock="$(block_bytes "$stagingDisk")" -v stageFolder="$(folder_bytes "$stagingDisk")" \
    -v installBlock="$(block_bytes "$install")" -v installFolder="$(folder_bytes "$install")" '
    function kb(bytes, block) {
        return block > 0 ? int((bytes + block - 1) / block) * block / 1024 : int((bytes + 1023) / 1024)
    }
    function folder_made(path) {
        if (path in made) return
        made[path] = 1
        staged += stageFolder / 1024
        if (path ~ /^Zell-War\// && !(substr(path, 10) in folders)) beside += installFolder / 1024
    }
    listing == 0 && $0 == "" { listing = 1; next }
    listing == 0 {
        name = substr($0, length($1) + length($2) + 3)
        if ($1 == "d") folders[name] = 1; else if ($1 == "f") had[name] = int(($2 + 1) / 2)
        next
    }
    # zipinfo: mode, version, system, bytes, type, method, date, time, name.
    $2 ~ /^[0-9]+\.[0-9]+$/ && match($0, /^[^ ]+ +[^ ]+ +[^ ]+ +[0-9]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ /) {
        name = substr($0, RLENGTH + 1)
        isFolder = sub(/\/$/, "", name)
        path = name
        while (sub(/\/[^\/]*$/, "", path)) folder_made(path)
        if (isFolder) { folder_made(name); next }
        staged += kb($4, stageBlock)
        if (name !~ /^Zell-War\//) next
        added = kb($4, installBlock)
        relative = substr(name, 10)
        if (relative in had) added = added > had[relative] ? added - had[relative] : 0
        beside += added
    }
    END { if (listing) printf "%d %d\n", staged + stageFolder / 1024, beside }')
copied=$(du -skl "$install" 2> /dev/null | awk 'NR == 1 { print $1 }')
beside=$(dirname "$install")
free=$(df -Pk "$stagingDisk" 2> /dev/null | awk 'NR == 2 { print $4 }')
freeBeside=$(df -Pk "$beside" 2> /dev/null | awk 'NR == 2 { print $4 }')
if [ -n "$estimate" ]; then
    needed=${estimate% *}
    neededBeside=$((${copied:-0} + ${estimate#* }))
    doing='unpack'
    disk=$(stat -c %d "$stagingDisk" 2> /dev/null)
    if [ -n "$disk" ] && [ "$disk" = "$(stat -c %d "$beside" 2> /dev/null)" ]; then
        needed=$((needed + neededBeside))
        neededBeside=0
        doing='install'
    fi
    if [ -n "$freeBeside" ] && [ "$neededBeside" -gt "$freeBeside" ]; then
        broken "There is not enough room on the disk to install the update: it needs $(size_text "$neededBeside" up), and $(size_text "$freeBeside" down) are free."
    fi
    if [ -n "$free" ] && [ "$needed" -gt "$free" ]; then
        broken "There is not enough room on the disk to $doing the update: it needs $(size_text "$needed" up), and $(size_text "$free" down) are free."
    fi
fi
log 'Unpacking...'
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
# archive does not replace (the player's settings among them). Each search names the files that
# differ.
if ! differing=$(cd "$staging/Zell-War" && find . -type f ! -exec cmp -s {} "$incoming/{}" \; -print) ||
    [ -n "$differing" ]; then
    broken 'The new build did not arrive whole.'
fi
if ! differing=$(cd "$install" && find . -type f ! -exec test -f "$staging/Zell-War/{}" \; \
    ! -exec cmp -s {} "$incoming/{}" \; -print) || [ -n "$differing" ]; then
    broken 'The new build did not arrive whole.'
fi
sync
rm -rf "$previous"
swapping=1
step mv "$install" "$previous" || broken 'Could not move the old build aside.'
if ! step mv "$incoming" "$install"; then
    mv "$previous" "$install" || log "Could not put the old build back; it is at: $previous"
    broken 'Could not move the new build into place.'
fi
finish
} 9>&-
