#include "RunnerTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

#include "CommandText.h"

std::string Sim(const std::vector<std::string>& words) {
    std::string command = "childsim";
    for (const std::string& w : words) command += " " + QuoteArg(w);
    return command;
}

std::vector<std::string> ReadLines(ChildPipe* pipe, int size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    while (PipeGets(buffer.data(), size, pipe)) lines.push_back(buffer.data());
    return lines;
}

std::string ReadBytes(ChildPipe* pipe) {
    std::string all;
    char buffer[512];
    int n;
    while ((n = PipeReadFully(buffer, 1, 512, pipe)) > 0) all.append(buffer, n);
    return all;
}

std::vector<int> ZombieChildren() {
    std::vector<int> zombies;
    DIR* d = opendir("/proc");
    if (!d) return zombies;
    while (dirent* e = readdir(d)) {
        int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // pid (comm) state ppid ...; comm may hold blanks and parentheses.
        size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid() && state == 'Z') zombies.push_back(pid);
    }
    closedir(d);
    return zombies;
}

long long NowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}
