// A scriptable child for the runner tests. Its arguments are a script of
// actions done in order:
//   out TEXT        write TEXT (escapes \n \r \t \\ \0 \xHH), no newline
//   line TEXT       write TEXT and a newline
//   bytes N         write N bytes of a fixed pattern (see PatternByte)
//   lines N LEN     write N lines of LEN letters, each with a newline
//   cat FILE SIZE MS  copy FILE in pieces of SIZE bytes, MS ms apart
//   sleep MS        pause
//   exit CODE       end at once with CODE
//   signal SIG      end by the signal SIG
//   serve           echo the lines read; "quit" ends with 0, so does the end
//   serve-stubborn  echo the lines read, ignore "quit", keep running at the end
//   hang            keep running without output
//   spam            write lines until the reader goes away
//   stdin           read standard input to its end, write "stdin N"
//   fds             write "fd N TARGET" for every open descriptor
//   session         write "session 1" when it leads a session of its own,
//                   "tty 0" when it has no controlling terminal
//   cwd             write the current directory
//   args WORDS...   write "arg HEX" for every further word (the script ends)
//   to FILE         write what follows into FILE instead of the output
//   setenv NAME VALUE  set an environment variable for the actions after it
//   tempname        write "name N" for two temporary names, make a file
//                   under the first and a directory with a file under the
//                   second, write "dir D"; "name (null)" when none is made
//   forkexit        a forked copy ends with exit(), its exit handlers run;
//                   write "forked N" with its exit code once it has ended
// Without actions it ends at once with 0 and writes nothing.
#include "TempName.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "FieldCodec.h"

namespace {

int g_out = 1;

void WriteAll(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(g_out, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) exit(3);
        done += (size_t)n;
    }
}

void Pause(long ms) {
    if (ms <= 0) return;
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x':
            if (i + 2 < s.size()) {
                out += (char)strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
                i += 2;
            }
            break;
        default: out += c;
        }
    }
    return out;
}


char PatternByte(long long i) { return (char)((i * 131 + (i >> 9)) & 0xff); }

void Serve(bool stubborn) {
    std::string line;
    char c;
    for (;;) {
        ssize_t n = read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line += c;
        if (c != '\n') continue;
        if (line == "quit\n" && !stubborn) exit(0);
        WriteAll(line);
        line.clear();
    }
    if (!line.empty()) WriteAll(line);
    if (!stubborn) exit(0);
    for (;;) Pause(1000);
}

void ListFds() {
    std::vector<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d) exit(4);
    int own = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = atoi(e->d_name);
        if (fd != own && !(g_out > 2 && fd == g_out)) fds.push_back(fd);
    }
    closedir(d);
    std::string text;
    for (int fd : fds) {
        char link[64], target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
        text += "fd " + std::to_string(fd) + " " + target + "\n";
    }
    WriteAll(text);
}

void TempNames() {
    char first[300];
    char* a = MakeTempName(first);
    char* b = MakeTempName(nullptr);
    WriteAll(std::string("name ") + (a ? a : "(null)") + "\n");
    WriteAll(std::string("name ") + (b ? b : "(null)") + "\n");
    if (!a || !b) return;
    std::string sa = a, sb = b;
    FILE* f = fopen(sa.c_str(), "w");
    if (f) fclose(f);
    mkdir(sb.c_str(), 0700);
    f = fopen((sb + "/inner").c_str(), "w");
    if (f) fclose(f);
    WriteAll("dir " + sa.substr(0, sa.rfind('/')) + "\n");
}

void ForkExit() {
    pid_t pid = fork();
    if (pid < 0) exit(6);
    if (pid == 0) exit(0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) exit(7);
    WriteAll("forked " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    auto need = [&](int i, int n) {
        if (i + n >= argc) {
            fprintf(stderr, "childsim: %s needs %d argument(s)\n", argv[i], n);
            exit(99);
        }
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "out" || a == "line") {
            need(i, 1);
            WriteAll(Unescape(argv[++i]) + (a == "line" ? "\n" : ""));
        } else if (a == "bytes") {
            need(i, 1);
            long long n = atoll(argv[++i]);
            // The pattern repeats every 128 KiB: made once, written fast.
            std::string period(131072, '\0');
            for (long long k = 0; k < 131072; ++k) period[k] = PatternByte(k);
            for (long long at = 0; at < n;) {
                long long take = std::min<long long>(65536, n - at);
                WriteAll(period.substr(at % 131072, take));
                at += take;
            }
        } else if (a == "lines") {
            need(i, 2);
            long n = atol(argv[i + 1]);
            long len = atol(argv[i + 2]);
            i += 2;
            std::string all;
            all.reserve(n * (len + 1));
            for (long k = 0; k < n; ++k) {
                for (long j = 0; j < len; ++j) all += (char)('a' + (k + j) % 26);
                all += '\n';
            }
            WriteAll(all);
        } else if (a == "cat") {
            need(i, 3);
            FILE* f = fopen(argv[i + 1], "rb");
            if (!f) exit(5);
            long size = atol(argv[i + 2]);
            long ms = atol(argv[i + 3]);
            i += 3;
            std::vector<char> buf(size > 0 ? size : 1);
            size_t n;
            while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) {
                WriteAll(std::string(buf.data(), n));
                Pause(ms);
            }
            fclose(f);
        } else if (a == "sleep") {
            need(i, 1);
            Pause(atol(argv[++i]));
        } else if (a == "exit") {
            need(i, 1);
            exit(atoi(argv[++i]));
        } else if (a == "signal") {
            need(i, 1);
            int sig = atoi(argv[++i]);
            signal(sig, SIG_DFL);
            raise(sig);
            exit(98);
        } else if (a == "serve" || a == "serve-stubborn") {
            Serve(a == "serve-stubborn");
        } else if (a == "hang") {
            for (;;) Pause(1000);
        } else if (a == "spam") {
            for (long k = 0;; ++k) WriteAll("spam line " + std::to_string(k) + "\n");
        } else if (a == "stdin") {
            long total = 0;
            char buf[4096];
            for (;;) {
                ssize_t n = read(0, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                total += n;
            }
            WriteAll("stdin " + std::to_string(total) + "\n");
        } else if (a == "fds") {
            ListFds();
        } else if (a == "session") {
            WriteAll(std::string("session ") + (getsid(0) == getpid() ? "1" : "0") + "\n");
            int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
            WriteAll(std::string("tty ") + (tty >= 0 ? "1" : "0") + "\n");
            if (tty >= 0) close(tty);
        } else if (a == "cwd") {
            char buf[4096];
            WriteAll(std::string(getcwd(buf, sizeof buf) ? buf : "?") + "\n");
        } else if (a == "args") {
            for (++i; i < argc; ++i) WriteAll("arg " + HexBytes(argv[i]) + "\n");
        } else if (a == "to") {
            need(i, 1);
            g_out = open(argv[++i], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (g_out < 0) exit(6);
        } else if (a == "setenv") {
            need(i, 2);
            setenv(argv[i + 1], argv[i + 2], 1);
            i += 2;
        } else if (a == "tempname") {
            TempNames();
        } else if (a == "forkexit") {
            ForkExit();
        } else {
            fprintf(stderr, "childsim: unknown action %s\n", argv[i]);
            exit(99);
        }
    }
    return 0;
}
