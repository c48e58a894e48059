// Started by the runner tests with SIGCHLD as they chose (ignored, a setting
// that survives exec): runs the command given as its one argument through
// RunAndWait as it was started, then again after RestoreChildSignal(), and
// writes what it found and got:
//   ignored 0|1
//   before N
//   after N
#include <csignal>
#include <cstdio>

#include "ChildPipe.h"

int main(int argc, char** argv) {
    if (argc != 2) return 99;
    struct sigaction old;
    sigaction(SIGCHLD, nullptr, &old);
    printf("ignored %d\n", old.sa_handler == SIG_IGN ? 1 : 0);
    printf("before %d\n", RunAndWait(argv[1], nullptr));
    RestoreChildSignal();
    printf("after %d\n", RunAndWait(argv[1], nullptr));
    return 0;
}
