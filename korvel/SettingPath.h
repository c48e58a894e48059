// The paths of the settings (host directory, floppy device or image, QXL.WIN
// file, help directory) as they must be kept: korvel's working directory
// follows the host pane, and the floppy tool is started anew for every
// operation, so a relative path would name another file once the pane has
// moved.
#pragma once

#include <string>

#include <wx/string.h>

// A relative path that names an existing file or directory, made absolute
// against the working directory of now; any other path as it stands (an
// absolute one, a device name the tool knows such as "a:", the name of
// nothing yet).
wxString AbsoluteSettingPath(const wxString& path);

// The path joined to an absolute directory, without its "." steps and
// doubled slashes ("a/./b" is "a/b"); ".." steps are kept, as a symbolic
// link before one decides where it leads.
std::string JoinedPath(const std::string& dir, const std::string& path);
