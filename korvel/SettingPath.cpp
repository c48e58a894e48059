/*
 * Makes a relative path absolute only if it exists from the current working directory, and
 * otherwise, or when a later step fails, hands the argument back unchanged.
 */
#include "SettingPath.h"

#include <climits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "HostText.h"

std::string JoinedPath(const std::string& dir, const std::string& path) {
    std::string joined;
    std::string whole = dir + "/" + path;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        // With "/w" and "./a" the steps are "", "w", "." and "a", which join to "/w/a".
        std::string step = whole.substr(start, end - start);
        if (!step.empty() && step != ".") joined += "/" + step;
        // After the last step this is size + 1, which ends the loop.
        start = end + 1;
    }
    // Root joined with "." leaves no steps, hence the bare slash.
    return joined.empty() ? "/" : joined;
}

wxString AbsoluteSettingPath(const wxString& path) {
    std::string bytes = HostBytes(path);
    if (bytes.empty() || bytes[0] == '/') return path;
    struct stat st;
    if (stat(bytes.c_str(), &st) != 0) return path;
    std::vector<char> cwd(PATH_MAX + 1);
    if (!getcwd(cwd.data(), cwd.size())) return path;
    std::string absolute = JoinedPath(cwd.data(), bytes);
    // A working directory whose name the settings' text cannot carry byte
    // for byte would name another place: the path stays as typed.
    wxString text = HostText(absolute);
    if (HostBytes(text) != absolute) return path;
    return text;
}
