// Process-wide test environment: the test doubles first on PATH, settings in
// a private directory (never a real user's), and small file helpers.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// Called once by both test mains before any test runs.
void Setup();

// The directory of the test doubles (the scriptable child, volkit, flopkit).
std::string DoublesDir();

// A fresh empty directory under this process's scratch area; removed at exit.
std::string MakeScratchDir(const std::string& hint = "t", int mode = 0700);

// Runs body in a child process that file permissions bind: as the user
// "nobody" when the tests run as the super-user (as CI does), so that tests
// of unreadable or undeletable entries run there too. Gives body's result, or
// -1 when the child could not run it. The child finds copies of the doubles
// first on PATH and has a home, settings and temporary directory of its own
// (HOME, XDG_CONFIG_HOME, TMPDIR), all where it can reach them, wherever the
// checkout lies. Other directories body works in must be open to that user
// (MakeScratchDir(hint, 0777)).
int RunUnprivileged(const std::function<int()>& body);

// The process's current directory; empty when it cannot be read.
std::string CurrentDir();

std::string ReadFile(const std::string& path);
// The names of a directory in readdir order, without "." and "..".
std::vector<std::string> ReaddirOrder(const std::string& dir);
// The same names sorted.
std::vector<std::string> SortedNames(const std::string& dir);

// This process's children as the system lists them now: their ids, names
// and states ('Z' for one ended and not yet collected).
struct ChildSeen {
    int pid;
    std::string name;
    char state;
};
std::vector<ChildSeen> ChildrenSeen();
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// Changes into a directory for the life of the object and back again.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string m_saved;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had;
};

// Local time is UTC for the life of the object, so that dates read from the
// tools' listings come out as plain numbers.
class ScopedUtc {
public:
    ScopedUtc();
    ~ScopedUtc();
    ScopedUtc(const ScopedUtc&) = delete;
    ScopedUtc& operator=(const ScopedUtc&) = delete;

private:
    std::string m_old;
    bool m_had;
};

// A fixed-column line: each text placed at its column, blanks in between.
std::string ColumnLine(const std::vector<std::pair<size_t, std::string>>& parts);

}  // namespace testenv
