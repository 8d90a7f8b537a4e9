#include "online/install_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace net {

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

std::string InstallScriptText(const InstallScriptPaths& paths, int64_t awaitedPid)
{
    std::string script;
    script += "#!/bin/sh\n";
    script += "# Installs a downloaded build of Zell War once the game has closed.\n";
    script += "archive=" + ShellQuoted(paths.archive) + "\n";
    script += "staging=" + ShellQuoted(paths.staging) + "\n";
    script += "install=" + ShellQuoted(paths.installFolder) + "\n";
    script += "logfile=" + ShellQuoted(paths.log) + "\n";
    script += "failure=" + ShellQuoted(paths.failureNote) + "\n";
    // The tools' own messages, in words the game can read back for the player.
    script += "LC_ALL=C\nexport LC_ALL\n";
    script += "errors=\"$failure.messages\"\n";
    // Beside the installation, so that the swap is two renames on one file system.
    script += "incoming=\"$install.incoming\"\n";
    script += "previous=\"$install.previous\"\n";
    script += "log() { printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" \"$1\" >> \"$logfile\"; }\n";
    // Runs one step; what it said goes into the log, and is kept for the failure note until the
    // next step succeeds, so that the note names the system's reason for the step that failed.
    script += "step() {\n";
    script += "    \"$@\" > \"$errors\" 2>&1\n";
    script += "    stepStatus=$?\n";
    script += "    cat \"$errors\" >> \"$logfile\"\n";
    script += "    [ $stepStatus -eq 0 ] && : > \"$errors\"\n";
    script += "    return $stepStatus\n";
    script += "}\n";
    script += "start_game() {\n";
    script += "    log 'Starting the game...'\n";
    script += "    (cd \"$install\" && exec ./zellwar) < /dev/null > /dev/null 2>&1 &\n";
    script += "}\n";
    // The old build is whole again by now (it was never touched, or it was put back), so the
    // player gets a game back and, through the note, the reason.
    script += "broken() {\n";
    script += "    trap '' TERM INT HUP\n";
    // Stopped between the two renames: the old build is only beside the installation.
    script += "    if [ ! -e \"$install\" ] && [ -d \"$previous\" ]; then\n";
    script += "        mv \"$previous\" \"$install\" && log 'Put the old build back.'\n";
    script += "    fi\n";
    script += "    log \"$1\"\n";
    script += "    log 'The update could not be installed. Your game is untouched.'\n";
    script += "    log \"The download is still at: $archive\"\n";
    script += "    rm -rf \"$staging\" \"$incoming\"\n";
    // The reason on the first line, then the first of the system's messages that says why.
    script += "    { printf '%s\\n' \"$1\"; head -c 2048 \"$errors\" 2>/dev/null; } > \"$failure\"\n";
    script += "    rm -f \"$errors\"\n";
    script += "    start_game\n";
    script += "    exit 1\n";
    script += "}\n";
    script += "log 'Updating Zell War'\n";
    if (awaitedPid != 0) {
        const std::string pid = std::to_string(awaitedPid);
        // A game that has ended but is not yet reaped by its parent still answers kill -0.
        script += "log 'Waiting for the game to close...'\n";
        script += "while kill -0 " + pid + " 2>/dev/null; do\n";
        script += "    case \"$(sed -n 's/^State:[[:space:]]*//p' /proc/" + pid +
                  "/status 2>/dev/null)\" in Z*) break ;; esac\n";
        script += "    sleep 0.2\n";
        script += "done\n";
    }
    script += "rm -f \"$failure\" \"$errors\"\n";
    // From here a stop (a logout, a shutdown, a Ctrl-C) is a failure like any other: the old build
    // is put back if need be and started, and the note says what happened.
    script += "trap \"broken 'The installer was stopped before it finished.'\" TERM INT HUP\n";
    script += "log 'Unpacking...'\n";
    script += "rm -rf \"$staging\" \"$incoming\"\n";
    script += "step unzip -q -o \"$archive\" -d \"$staging\" || broken 'Could not unpack the archive.'\n";
    // The game checked the entries before it wrote this script; whatever is not a plain file or
    // folder here all the same is refused before any of it reaches the installation.
    script += "[ -z \"$(find \"$staging\" ! -type f ! -type d)\" ] || broken "
              "'The archive holds a link or a special file, which is never installed.'\n";
    script += "[ -f \"$staging/Zell-War/zellwar\" ] || broken "
              "'The archive does not hold Zell-War/zellwar, so the installation is left untouched.'\n";
    script += "log 'Installing...'\n";
    script += "step cp -pR \"$install\" \"$incoming\" || "
              "broken 'Could not copy the installation to put the new build together beside it.'\n";
    script += "step cp -R --remove-destination \"$staging/Zell-War/.\" \"$incoming/\" || "
              "broken 'Could not put the new build together beside the installation.'\n";
    script += "step chmod +x \"$incoming/zellwar\" || broken 'Could not mark zellwar as a program.'\n";
    script += "(cd \"$staging/Zell-War\" && find . -type f) | while IFS= read -r name; do\n";
    script += "    cmp -s \"$staging/Zell-War/$name\" \"$incoming/$name\" || exit 1\n";
    script += "done || broken 'The new build did not arrive whole.'\n";
    script += "sync\n";
    script += "rm -rf \"$previous\"\n";
    script += "step mv \"$install\" \"$previous\" || broken 'Could not move the old build aside.'\n";
    script += "if ! step mv \"$incoming\" \"$install\"; then\n";
    script += "    mv \"$previous\" \"$install\" || log \"Could not put the old build back; it is at: $previous\"\n";
    script += "    broken 'Could not move the new build into place.'\n";
    script += "fi\n";
    script += "trap '' TERM INT HUP\n";
    script += "rm -rf \"$previous\" \"$staging\"\n";
    script += "rm -f \"$archive\" \"$errors\"\n";
    script += "start_game\n";
    script += "log 'Done.'\n";
    script += "exit 0\n";
    return script;
}

bool WriteInstallScript(const std::string& path, const std::string& text)
{
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return close(fd) == 0;
}

}  // namespace net
