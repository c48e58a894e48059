// One row of a source's listing, the source kinds and the mode bits.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct SourceEntry {
    std::string name;
    int32_t size;
    time_t date;  // -1 when there is none
    int mode;     // 0x4000 directory, 0x8000 file, 0x8040 executable file; host entries: full stat mode
};

enum SourceKind {
    SOURCE_NONE = -1,
    SOURCE_NATIVE = 0,
    SOURCE_FLOPPY = 1,
    SOURCE_QXL = 2
};

enum {
    MODE_DIR = 0x4000,
    MODE_FILE = 0x8000,
    MODE_EXEC = 0x40,
    MODE_EXEC_FILE = 0x8040
};

// A directory by its file-type bits only: a host device or socket also carries
// 0x4000 in its mode and must not be taken for a directory.
inline bool IsDirMode(int mode) { return (mode & 0xF000) == MODE_DIR; }

// Marked executable: a QL file the tool marks so, a host entry whose owner
// may run it.
inline bool IsExecMode(int mode) { return (mode & MODE_EXEC) != 0; }

// The pictures of both programs' listing rows, as their image lists hold
// them. By the mode alone: "folder" for a directory, "exe" for an entry
// marked executable, "file" for anything else. A row of a listing with its
// pseudo entries: "up" for "..", else by the mode.
enum ListIcon { ICON_UP = 0, ICON_FOLDER = 1, ICON_FILE = 2, ICON_EXE = 3 };
inline int IconOfMode(int mode) {
    if (IsDirMode(mode)) return ICON_FOLDER;
    return IsExecMode(mode) ? ICON_EXE : ICON_FILE;
}
inline int IconOf(const std::string& name, int mode) { return name == ".." ? ICON_UP : IconOfMode(mode); }

// The two pseudo entries of every listing, which no copy or delete takes.
inline bool IsDotName(const std::string& name) { return name == "." || name == ".."; }
