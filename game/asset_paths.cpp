/*
 * Finds the data folders once, beside the executable or else in the working directory, and joins
 * relative asset and shader names onto them. ExeDir reduces the executable's path to its folder.
 * FindDataDirBeside prefers exeDir/name when that is a folder and otherwise returns the bare name,
 * which resolves against the working directory. AssetsDir and ShadersDir cache their answers in
 * function statics, so the filesystem is checked only on their first call. PrintPaths and
 * ReportMissingAssets report what was found.
 */
#include "game/asset_paths.h"

#include "platform/executable_path.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A rooted name ("/x", "\\x") or a drive path (a letter, a colon and a separator, "C:\\x") is taken
// as it is: a data folder named either way must not be glued onto the executable's folder.
bool IsAbsolute(const std::string& path)
{
    if (!path.empty() && IsSeparator(path[0])) {
        return true;
    }
    // For example, "C:/x" and "c:\\x" count as absolute; "C:x" and a bare "C:" do not.
    const bool letter = path.size() >= 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    return letter && path[1] == ':' && IsSeparator(path[2]);
}

}  // namespace

std::string ParentDirectory(const std::string& path)
{
    size_t end = path.size();
    // For example, "/opt/game/bin/" loses its trailing '/', then "bin", then the '/' before it,
    // giving "/opt/game".
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    while (end > 0 && !IsSeparator(path[end - 1])) {
        --end;
    }
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    // Stripping every separator would turn an executable in "/" into the working directory.
    if (end == 0 && !path.empty() && IsSeparator(path[0])) {
        return std::string(1, path[0]);
    }
    // A name without any separator, such as "game", gives "".
    return path.substr(0, end);
}

const std::string& ExeDir()
{
    // A function-local static, initialised once even with several threads.
    static const std::string dir = ParentDirectory(ExecutablePath());
    return dir;
}

std::string FindDataDirBeside(const std::string& exeDir, const char* name)
{
    // A null name becomes "". JoinPath then returns exeDir itself as the candidate.
    const std::string relative = name ? name : "";
    if (IsAbsolute(relative)) {
        return relative;
    }
    if (exeDir.empty()) {
        return relative;
    }
    const std::string candidate = JoinPath(exeDir, relative);
    std::error_code error;
    // The error_code overload throws nothing; any error counts as "not a folder".
    if (std::filesystem::is_directory(candidate, error)) {
        return candidate;
    }
    return relative;
}

std::string FindDataDir(const char* name)
{
    return FindDataDirBeside(ExeDir(), name);
}

const std::string& AssetsDir()
{
    // Resolved on the first call and fixed for the rest of the run.
    static const std::string dir = FindDataDir("assets");
    return dir;
}

const std::string& ShadersDir()
{
    static const std::string dir = FindDataDir("shaders");
    return dir;
}

std::string JoinPath(const std::string& base, const std::string& relative)
{
    if (relative.empty()) {
        return base;
    }
    if (base.empty()) {
        return relative;
    }
    // Separators are not merged: "a/" and "b" give "a//b".
    return base + "/" + relative;
}

std::string AssetPath(const std::string& relative)
{
    return JoinPath(AssetsDir(), relative);
}

std::string ShaderPath(const std::string& relative)
{
    return JoinPath(ShadersDir(), relative);
}

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// One path per folder: the executable's folder is often the working directory.
bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    // If either path cannot be canonicalised, the plain strings are compared instead.
    if (error) return a == b;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    if (error) return a == b;
    return first == second;
}

}  // namespace

void PrintPaths()
{
    if (IsFolder(AssetsDir())) std::printf("[paths] assets  %s\n", AssetsDir().c_str());
    if (IsFolder(ShadersDir())) std::printf("[paths] shaders %s\n", ShadersDir().c_str());
}

bool ReportMissingAssets()
{
    if (IsFolder(AssetsDir())) {
        return true;
    }
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    // When the working directory is unknown, the bare "assets" is shown.
    const std::string here = error ? std::string("assets") : (working / "assets").string();
    std::string looked;
    if (ExeDir().empty()) {
        looked = "(the executable's folder is unknown) and " + here;
    } else {
        const std::string beside = JoinPath(ExeDir(), "assets");
        // One path is named when both are the same folder, two otherwise.
        looked = SameFolder(beside, here) ? beside : beside + " and " + here;
    }
    std::fprintf(stderr, "[paths] no assets folder beside the executable or in the working directory (looked at %s)\n",
                 looked.c_str());
    return false;
}
