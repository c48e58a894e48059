// A fast stand-in for the QXL.WIN tool "volkit", for the benchmark only:
// the test double loads and saves its whole container file on every write,
// which would hide the driver's own cost. This one keeps a flat container
// (the root, no directories) in memory for the life of the process, reads
// its input in large blocks and answers each command with one write.
//
//   volkit [-W] FILE    interactive; FILE must exist, its contents are not read
//
// The commands a copy in and a copy out send, answered in the reply form of
// the tool (every reply but that to "quit" ends with the line "EOM" and
// three backspaces): version, RW, RO, cd ("." "/" ".."), pwd, ls,
// "wr HOSTFILE NAME" (reads the host file) and "cp NAME >HOSTFILE" (writes
// it), quit. Anything else is answered with one line naming it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct File {
    std::string data;
    std::string date;  // "dd/mm/yy hh:mm:ss" as listed
};

// The root in the order files were first written, as a tool lists them.
std::vector<std::string> g_order;
std::unordered_map<std::string, File> g_files;
bool g_writable = false;
bool g_startedWritable = false;
std::string g_reply;

void Line(const std::string& text) {
    g_reply += text;
    g_reply += '\n';
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

bool ReadFile(const std::string& path, File& f) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        f.data.resize((size_t)st.st_size);
        size_t got = 0;
        while (got < f.data.size()) {
            ssize_t n = read(fd, &f.data[got], f.data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += (size_t)n;
        }
        f.data.resize(got);
        struct tm tmv;
        localtime_r(&st.st_mtime, &tmv);
        char buf[32];
        strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", &tmv);
        f.date = buf;
    }
    close(fd);
    return ok;
}

bool WriteFile(const std::string& path, const std::string& data) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data.data(), data.size());
    return close(fd) == 0 && ok;
}

// Name in columns 0-35, size in 37-45, date in 47-63.
std::string LsLine(const std::string& name, const File& f) {
    char line[128];
    snprintf(line, sizeof line, "%-36s %9zu %-17s", name.c_str(), f.data.size(), f.date.c_str());
    return line;
}

// Answers one command into g_reply; false when the tool is to end.
bool Serve(const std::string& line) {
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (word == "quit") return false;
    if (word == "version") {
        Line("QXL.WIN container tool (benchmark stand-in)");
        Line("volkit 1.13");
    } else if (word == "RW") {
        g_writable = g_startedWritable;
        if (!g_writable) Line("container was opened read only");
    } else if (word == "RO") {
        g_writable = false;
    } else if (word == "cd") {
        if (rest != "." && rest != "/" && rest != "..") Line("cd: no directory " + rest);
    } else if (word == "pwd") {
        Line("/");
    } else if (word == "ls") {
        for (const std::string& name : g_order) Line(LsLine(name, g_files[name]));
    } else if (word == "wr") {
        size_t last = rest.rfind(' ');
        File f;
        if (last == std::string::npos) {
            Line("wr: usage wr HOSTFILE NAME");
        } else if (!g_writable) {
            Line("container is read only");
        } else if (!ReadFile(rest.substr(0, last), f)) {
            Line("wr: cannot read " + rest.substr(0, last));
        } else {
            std::string name = rest.substr(last + 1);
            auto at = g_files.find(name);
            if (at == g_files.end())
                g_order.push_back(name);
            g_files[name] = std::move(f);
        }
    } else if (word == "cp") {
        size_t to = rest.find(" >");
        auto at = to == std::string::npos ? g_files.end() : g_files.find(rest.substr(0, to));
        if (to == std::string::npos)
            Line("cp: usage cp NAME >HOSTFILE");
        else if (at == g_files.end())
            Line("cp: no file " + rest.substr(0, to));
        else if (!WriteFile(rest.substr(to + 2), at->second.data))
            Line("cp: cannot write " + rest.substr(to + 2));
    } else {
        Line("unknown command " + word);
    }
    g_reply += "EOM\b\b\b\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && strcmp(argv[1], "-W") == 0) {
        g_startedWritable = g_writable = true;
        first = 2;
    }
    if (argc - first != 1 || access(argv[first], R_OK) != 0) {
        fprintf(stderr, "usage: volkit [-W] FILE\n");
        return 2;
    }
    std::string pending;
    char block[65536];
    for (;;) {
        ssize_t n = read(0, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        pending.append(block, (size_t)n);
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = pending.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!Serve(line)) return 0;
        }
        pending.erase(0, start);
        // One write per block of input: every command read so far answered.
        if (!g_reply.empty() && !WriteAll(1, g_reply.data(), g_reply.size())) return 0;
        g_reply.clear();
    }
}
