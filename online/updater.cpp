/*
 * Drives the self-update through its states. CheckForUpdate and Download each claim `busy` and
 * start one worker, RunCheck or RunDownload, that writes its result under `mutex` and clears
 * `busy` last. Download needs the Available state a check left, and Install needs Ready from a
 * finished download. Install runs on the caller's thread: it vets the folder again, rejects bad
 * archive entries, writes the install script and starts it as a detached shell holding the install
 * lock. ReadInstallOutcome reports, once, a failure note such a script left behind.
 */
#include "online/updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "net/protocol.h"
#include "online/archive_entries.h"
#include "online/file_sha256.h"
#include "online/https_download.h"
#include "online/https_transport.h"
#include "online/install_failure_reason.h"
#include "online/install_lock.h"
#include "online/install_script.h"
#include "online/reply_fields.h"
#include "online/update_folder.h"
#include "platform/detached_process.h"
#include "platform/executable_path.h"
#include "platform/temp_directory.h"

namespace net {

namespace {

HttpsEndpoint EndpointOf(const std::string& host, uint32_t port, const std::string& pin)
{
    HttpsEndpoint endpoint;
    endpoint.host = host;
    endpoint.port = static_cast<uint16_t>(port);
    endpoint.pin = pin;
    return endpoint;
}

// Bytes go through unsigned char because std::tolower is undefined for negative values other than
// EOF; the lower-cased promise is what RunDownload compares the file's digest with.
std::string LowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

UpdatePlaces DefaultUpdatePlaces()
{
    UpdatePlaces places;
    places.tempFolder = TempDirectory();
    const std::string executable = ExecutablePath();
    // The install folder is everything before the last slash, so "/opt/zell/game" gives
    // "/opt/zell"; a path with no slash leaves it empty, which makes Install fail.
    const size_t slash = executable.rfind('/');
    if (slash != std::string::npos) {
        places.installFolder = executable.substr(0, slash);
    }
    places.awaitedPid = getpid();
    return places;
}

Updater::Updater() : places(DefaultUpdatePlaces()) {}

Updater::~Updater()
{
    // Raising `stop` first lets a transfer in flight end early, so the join does not wait out a
    // whole download.
    Cancel();
    if (thread.joinable()) {
        thread.join();
    }
}

void Updater::CheckForUpdate(const std::string& serviceHost, uint32_t servicePort, const std::string& servicePin)
{
    // Claims the single worker slot; a caller that finds a check or download already running
    // returns without touching anything.
    if (busy.exchange(true)) {
        return;
    }
    // The previous worker has cleared `busy` but may still be returning; assigning to a joinable
    // std::thread would call std::terminate.
    if (thread.joinable()) {
        thread.join();
    }
    // These are written before the thread starts and read by the worker without the lock; starting
    // the thread orders them.
    stop = false;
    host = serviceHost;
    port = servicePort;
    pin = servicePin;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Idle;
        latestBuild = 0;
        bytesDone = 0;
        bytesTotal = 0;
        message.clear();
        state = State::Checking;
        message = "Checking for a newer build...";
    }
    thread = std::thread(&Updater::RunCheck, this);
}

void Updater::RunCheck()
{
    const HttpResponse response = HttpsGet(EndpointOf(host, port, pin), "/api/build/latest", std::string(), &stop,
                                           HttpsService::Update);
    // The lock is taken only after the request, so GetStatus keeps answering while it runs.
    const std::lock_guard<std::mutex> lock(mutex);
    if (!response.error.empty() || response.status < 200 || response.status > 299) {
        state = State::Failed;
        message = response.error.empty() ? "The update server did not answer." : response.error;
        std::printf("[updater] check failed: %s\n", message.c_str());
    } else {
        const std::string& reply = response.body;
        // A number that a build cannot be (negative, or wider than 32 bits) names no build.
        const int64_t build = ReplyInteger(reply, "build", 0);
        // For example, a reply with build 12 when kBuildNumber is 11 gives Available; -5 or
        // 5000000000 becomes 0 and reads as nothing published.
        latestBuild = build >= 0 && build <= int64_t{UINT32_MAX} ? static_cast<uint32_t>(build) : 0;
        sha256 = LowerCase(ReplyString(reply, "sha256"));
        const std::string name = ReplyString(reply, "name");
        archiveName = name.empty() ? "Zell-War.zip" : SafeArchiveName(name);
        const int64_t bytes = ReplyInteger(reply, "bytes", 0);
        // Zero or a negative size means unknown; RunDownload's progress callback may fill it in
        // later.
        bytesTotal = bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
        if (latestBuild == 0) {
            state = State::UpToDate;
            message = "No build has been published yet.";
        } else if (latestBuild > kBuildNumber) {
            state = State::Available;
            message = "A newer build is available.";
        } else {
            state = State::UpToDate;
            message = "You have the latest build.";
        }
        std::printf("[updater] the service offers build %u\n", latestBuild);
    }
    // Cleared only after the state is written, so a new check or download cannot start while this
    // one is still reporting.
    busy = false;
}

void Updater::Download()
{
    std::string name;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Only a finished check that found a newer build allows a download.
        if (state != State::Available) {
            return;
        }
        name = archiveName;
    }
    if (busy.exchange(true)) {
        return;
    }
    if (thread.joinable()) {
        thread.join();
    }
    stop = false;
    // The folder is made and vetted on the calling thread; when that fails, `busy` is released
    // here because no worker will clear it.
    const std::string folder = PrepareUpdateFolder(places.tempFolder);
    if (folder.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        message = "Nowhere to download to.";
        busy = false;
        return;
    }
    archivePath = folder + "/" + name;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Downloading;
        bytesDone = 0;
        message = "Downloading...";
    }
    thread = std::thread(&Updater::RunDownload, this);
}

void Updater::RunDownload()
{
    // Called by HttpsDownload as bytes arrive; returning false once `stop` is raised ends the
    // transfer, and a total of 0 keeps the size the check reported.
    const auto progress = [this](uint64_t done, uint64_t total) {
        const std::lock_guard<std::mutex> lock(mutex);
        bytesDone = done;
        if (total != 0) {
            bytesTotal = total;
        }
        return !stop;
    };
    const HttpResponse response =
        HttpsDownload(EndpointOf(host, port, pin), "/api/build/download", archivePath, progress, &stop);
    std::string promised;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A stopped download goes back to Available rather than Failed, so the player can start it
        // again.
        if (stop) {
            // A stop that came after the last byte still leaves no archive behind.
            std::error_code ignored;
            std::filesystem::remove(archivePath, ignored);
            state = State::Available;
            message = "Download stopped.";
            bytesDone = 0;
            busy = false;
            return;
        }
        if (!response.error.empty()) {
            state = State::Failed;
            message = response.error;
            std::printf("[updater] download failed: %s\n", message.c_str());
            busy = false;
            return;
        }
        // `sha256` is copied so that hashing, which reads the whole file, runs without the lock.
        state = State::Verifying;
        message = "Checking the download...";
        promised = sha256;
    }
    const std::string digest = FileSha256(archivePath);
    const std::lock_guard<std::mutex> lock(mutex);
    // An empty promise means the service gave no digest, and the archive is accepted without a
    // hash check; an empty digest means the file could not be hashed.
    if (promised.empty()) {
        state = State::Ready;
        message = "Ready to install.";
    } else if (digest.empty()) {
        state = State::Failed;
        message = "Could not check the download.";
    } else if (digest == promised) {
        state = State::Ready;
        message = "Ready to install.";
    } else {
        std::error_code ignored;
        std::filesystem::remove(archivePath, ignored);
        state = State::Failed;
        message = "The download did not match what the server promised.";
        std::printf("[updater] the download's SHA-256 %s is not the promised %s\n", digest.c_str(),
                    promised.c_str());
    }
    busy = false;
}

bool Updater::Install()
{
    std::string archive;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (state != State::Ready) {
            return false;
        }
        archive = archivePath;
    }
    // The folder is prepared again, so its ownership and mode are checked anew before the script
    // is written into it; without a known install folder nothing is made.
    const std::string folder = places.installFolder.empty() ? std::string() : PrepareUpdateFolder(places.tempFolder);
    if (places.installFolder.empty() || folder.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        message = "Could not work out where to install it.";
        return false;
    }
    // Links, devices and paths that leave the staging folder are never unpacked, so never installed.
    const std::string refused = ArchiveEntryProblem(archive);
    if (!refused.empty()) {
        std::printf("[updater] refused the archive %s: %s\n", archive.c_str(), refused.c_str());
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        message = "The update could not be installed. " + refused;
        return false;
    }
    InstallScriptPaths paths;
    paths.archive = archive;
    paths.staging = folder + "/staged";
    paths.installFolder = places.installFolder;
    paths.log = folder + "/install.log";
    paths.failureNote = folder + "/" + kInstallFailureNote;
    const std::string script = folder + "/install.sh";
    // The failure note's room is set aside before the script is written; when that fails, no
    // script is written and the room's path is what gets reported.
    const bool roomSetAside = SetAsideFailureNoteRoom(paths.failureNote);
    const bool written = roomSetAside && WriteInstallScript(script, InstallScriptText());
    if (!written) {
        // errno is saved at once because the printf below could change it before the message is
        // chosen.
        const int failure = errno;
        const std::string what = roomSetAside ? script : FailureNoteRoomPath(paths.failureNote);
        std::printf("[updater] could not write %s: %s\n", what.c_str(), std::strerror(failure));
        // A room that was set aside is removed again when the script could not be written, since
        // no script will use it.
        if (roomSetAside) unlink(FailureNoteRoomPath(paths.failureNote).c_str());
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        message = failure == ENOSPC || failure == EDQUOT
                      ? "There is no space left on the disk to install the update. Your game is untouched."
                      : "Could not write the installer script.";
        return false;
    }
    // Held from here on and handed to the script, so that a game started before the script runs
    // already finds an installer at work. When another installer holds it, the script waits for that
    // one (and leaves the install to it); when it cannot be made, the script says why.
    const int lock = TakeInstallLock(places.installFolder);
    const int failure = StartDetachedProcess(places.shell, InstallScriptArguments(script, paths, places.awaitedPid),
                                             folder, lock, kHandedLockDescriptor);
    // StartDetachedProcess gives the child its own copy of the lock at kHandedLockDescriptor, so
    // this process's descriptor is closed whether or not the start worked; when the lock is
    // negative nothing is handed and the child closes every descriptor from 3 up.
    if (lock >= 0) {
        close(lock);
    }
    if (failure != 0) {
        std::printf("[updater] could not start %s: %s\n", places.shell.c_str(), std::strerror(failure));
        char text[128];
        std::snprintf(text, sizeof text, "Could not start the installer (error %d).", failure);
        const std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        message = text;
        return false;
    }
    std::printf("[updater] the installer runs: %s\n", script.c_str());
    // The state stays Ready on success; the caller then closes the game so that the script can go
    // on.
    return true;
}

void Updater::Cancel()
{
    // Only raises the flag; the worker notices it through HttpsGet or the download's progress
    // callback, and nothing is joined here.
    stop = true;
}

void Updater::ReadInstallOutcome()
{
    const std::string folder = ExistingUpdateFolder(places.tempFolder);
    if (folder.empty()) {
        return;
    }
    const std::string notePath = folder + "/" + kInstallFailureNote;
    // O_NOFOLLOW makes the open fail when the note's name is a symbolic link, so a link is never
    // read as a note.
    const int fd = open(notePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::string note;
    char chunk[1024];
    ssize_t got = 0;
    // The size is checked before each read of up to 1024 bytes, so at most 5119 bytes are read:
    // with 4095 bytes so far, one more full chunk is still taken.
    while (note.size() < 4096 && (got = read(fd, chunk, sizeof chunk)) > 0) {
        note.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    // The note is removed after it is read, so each failure is reported at one start-up only.
    unlink(notePath.c_str());
    const std::string reason = InstallFailureReason(note);
    std::printf("[updater] the last update could not be installed: %s\n", reason.c_str());
    const std::lock_guard<std::mutex> lock(mutex);
    installFailure = "The update could not be installed: " + reason;
}

Updater::Status Updater::GetStatus() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    Status status;
    status.state = state;
    status.latestBuild = latestBuild;
    status.bytesDone = bytesDone;
    status.bytesTotal = bytesTotal;
    status.message = message;
    status.installFailure = installFailure;
    return status;
}

}  // namespace net
