#include "ToolCommand.h"

#include <cerrno>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "ToolText.h"

std::string FlopkitCommand(const std::string& device) { return "flopkit " + QuoteArg(NotAnOption(device)); }

std::string FlopkitCommand(const std::string& device, const std::string& a) {
    return FlopkitCommand(device) + " " + QuoteArg(a);
}

std::string FlopkitCommand(const std::string& device, const std::string& a, const std::string& b) {
    return FlopkitCommand(device, a) + " " + QuoteArg(b);
}

int PipeExitStatus(ChildPipe* pipe) {
    if (!pipe || !pipe->process) return -1;
    ChildProcess* child = pipe->process;
    if (!child->reaped) {
        // Our own child, not yet collected: its pid is still its own.
        int status = 0;
        pid_t r;
        do {
            r = waitpid(child->pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        child->reaped = 1;
        child->status = r == child->pid ? status : -1;
    }
    if (child->status == -1) return -1;
    return WIFEXITED(child->status) ? WEXITSTATUS(child->status) : -1;
}

void PipeWaitAMoment(ChildPipe* pipe) {
    struct pollfd fds[2];
    int n = 0;
    if (pipe->outRead >= 0) {
        fds[n].fd = pipe->outRead;
        fds[n].events = POLLIN;
        fds[n].revents = 0;
        ++n;
    }
    if (pipe->endFd >= 0) {
        fds[n].fd = pipe->endFd;
        fds[n].events = POLLIN;
        fds[n].revents = 0;
        ++n;
    }
    if (n == 0 || poll(fds, (nfds_t)n, 1) < 0) {
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
}

int PipeReadLine(ChildPipe* pipe, char* buffer, int size) {
    int n = 0;
    while (n < size - 1) {
        int r = PipeRead(pipe, buffer + n, 1);
        if (r == 0) break;
        if (r < 0) {
            PipeWaitAMoment(pipe);
            continue;
        }
        if (buffer[n++] == '\n') break;
    }
    return n;
}
