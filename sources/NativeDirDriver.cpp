#include "NativeDirDriver.h"

#include <cstdint>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

NativeDirDriver::NativeDirDriver(std::string path) {
    m_native = true;
    NativeDirDriver::SetDir(path);
}

NativeDirDriver::~NativeDirDriver() {}

void NativeDirDriver::SetDir(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) {
        // Not entered: the process stays where it was.
    }
    char buf[kHostPathRoom];
    if (getcwd(buf, sizeof buf)) {
        m_curDir = buf;
        return;
    }
    // A directory whose path does not fit is treated like one that cannot
    // be entered: go back to the directory we came from.
    if (!m_curDir.empty() && chdir(m_curDir.c_str()) == 0 && getcwd(buf, sizeof buf)) {
        m_curDir = buf;
        return;
    }
    if (chdir("/") == 0 && getcwd(buf, sizeof buf)) m_curDir = buf;
}

int NativeDirDriver::LoadDir(std::string dir) {
    SetDir(dir);
    m_path = m_curDir;
    m_listing.clear();

    if (DIR* d = opendir(".")) {
        bool haveDot = false;
        while (dirent* e = readdir(d)) {
            // stat, not lstat: a link is listed as what it points to.
            struct stat st;
            if (stat(e->d_name, &st) != 0) continue;
            SourceEntry entry;
            entry.name = e->d_name;
            // The entry's size field holds 32 bits: a larger file shows the
            // largest size it can hold, never a wrapped one.
            entry.size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
            entry.date = st.st_mtime;
            entry.mode = static_cast<int>(st.st_mode);
            if (entry.name == ".") haveDot = true;
            m_listing.push_back(entry);
        }
        closedir(d);
        // Every listing holds exactly one "." to reload from.
        if (!haveDot) m_listing.push_back(SourceEntry{".", 0, -1, MODE_DIR});
    }

    SortListing(m_listing);
    return 0;
}
