#include "HostTree.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsDot(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// Opens a directory without following a symbolic link at its last step, so
// a link put where a directory was is never taken for it.
DIR* OpenDirNoFollow(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* d = fdopendir(fd);
    if (!d) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return d;
}

// device: the only file system removed from, or null for any.
int RemoveLevel(const char* path, const dev_t* device) {
    DIR* d = OpenDirNoFollow(path);
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (IsDot(e->d_name)) continue;
        std::string p = std::string(path) + "/" + e->d_name;
        struct stat st;
        // lstat: a link is removed itself, never what it points to.
        if (lstat(p.c_str(), &st) != 0) continue;
        if (device && st.st_dev != *device) continue;
        if (S_ISDIR(st.st_mode))
            RemoveLevel(p.c_str(), device);
        else
            unlink(p.c_str());
    }
    closedir(d);
    return rmdir(path);
}

typedef std::pair<dev_t, ino_t> DirId;

class Walk {
public:
    Walk(TreeRevisit revisit, HostTreeVisitor& visitor) : m_revisit(revisit), m_visitor(visitor) {}

    void Level(const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (!d) {
            m_visitor.PassedOver(dir, errno);
            return;
        }
        // Known by what was opened: the directory a link led to.
        struct stat self;
        bool known = fstat(dirfd(d), &self) == 0;
        DirId id(self.st_dev, self.st_ino);
        if (known && !m_met.insert(id).second) {
            closedir(d);
            m_visitor.PassedOver(dir, ELOOP);
            return;
        }
        if (m_visitor.Entered(dir)) {
            while (!m_visitor.Stopped()) {
                dirent* e = readdir(d);
                if (!e) break;
                if (IsDot(e->d_name)) continue;
                std::string p = dir + "/" + e->d_name;
                struct stat st;
                if (stat(p.c_str(), &st) != 0)
                    m_visitor.PassedOver(p, errno);
                else if (S_ISDIR(st.st_mode))
                    Level(p);
                else
                    m_visitor.Entry(p, st);
            }
        }
        closedir(d);
        if (known && m_revisit == TREE_LOOPS) m_met.erase(id);
    }

private:
    TreeRevisit m_revisit;
    HostTreeVisitor& m_visitor;
    // The directories that count as met: those being walked, or all walked.
    std::set<DirId> m_met;
};

}  // namespace

int RemoveHostTree(const char* path, TreeReach reach) {
    if (reach == TREE_CROSSES_MOUNTS) return RemoveLevel(path, nullptr);
    struct stat st;
    if (lstat(path, &st) != 0) return 0;
    return RemoveLevel(path, &st.st_dev);
}

void WalkHostTree(const std::string& dir, TreeRevisit revisit, HostTreeVisitor& visitor) {
    Walk walk(revisit, visitor);
    walk.Level(dir);
}
