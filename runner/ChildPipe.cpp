#include "ChildPipe.h"

#include "CommandText.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Children that PipeClose left running. They are reaped without waiting at
// every later start or close and at exit, so none stays a zombie for long.
std::vector<pid_t>* g_orphans = nullptr;

void ReapOrphans() {
    if (!g_orphans) return;
    for (size_t i = 0; i < g_orphans->size();) {
        pid_t r;
        do {
            r = waitpid((*g_orphans)[i], nullptr, WNOHANG);
        } while (r < 0 && errno == EINTR);
        // Gone (reaped now, or no longer ours): forget it.
        if (r != 0) {
            (*g_orphans)[i] = g_orphans->back();
            g_orphans->pop_back();
        } else {
            ++i;
        }
    }
}

void ReapOrphansAtExit() {
    int saved = errno;
    ReapOrphans();
    errno = saved;
}

void AddOrphan(pid_t pid) {
    if (!g_orphans) {
        g_orphans = new std::vector<pid_t>;
        atexit(ReapOrphansAtExit);
    }
    g_orphans->push_back(pid);
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        // close() is not retried on EINTR: on Linux the descriptor is gone.
        close(fd);
        fd = -1;
    }
}

// Our descriptors stay above the three standard ones, so that placing them
// as 0, 1 and 2 in the child never overwrites another one we still need.
int Lift(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    close(fd);
    errno = saved;
    return high;
}

bool MakePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd = Lift(fds[0]);
    writeEnd = Lift(fds[1]);
    if (readEnd < 0 || writeEnd < 0) {
        int saved = errno;
        CloseFd(readEnd);
        CloseFd(writeEnd);
        errno = saved;
        return false;
    }
    return true;
}

// Read and write at once: one descriptor serves as standard input (reads
// see the end at once) and as standard output or error (writes vanish).
int OpenNull() {
    int fd;
    do {
        fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return Lift(fd);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The usual program search, done here before the start, so that posix_spawn
// is handed a full path and a program that is missing or cannot be run is
// told before anything is started. A name with a slash is used as it is.
bool FindProgram(const std::string& name, std::string& path) {
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    if (name.find('/') != std::string::npos) {
        path = name;
        return true;
    }
    const char* env = getenv("PATH");
    std::string dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    bool denied = false;
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (IsExecutableFile(candidate)) {
            path = candidate;
            return true;
        }
        if (access(candidate.c_str(), F_OK) == 0) denied = true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    errno = denied ? EACCES : ENOENT;
    return false;
}

// Starts the command with the given standard descriptors. Returns the pid,
// or -1 with errno set when it cannot be started (the program is missing or
// cannot be executed). posix_spawn reports an exec failure itself, so a start
// failure is never mistaken for a child that exits at once, and it runs no
// shell for a file that is not a program. It also spares a large GUI process
// the cost of fork() copying its page tables for every tool run.
pid_t StartChild(const char* command, int childIn, int childOut, int childErr) {
    ReapOrphans();
    std::vector<std::string> words = SplitCommand(command);
    if (words.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::string program;
    if (!FindProgram(words[0], program)) return -1;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    rc = posix_spawnattr_init(&attr);
    if (rc != 0) {
        posix_spawn_file_actions_destroy(&actions);
        errno = rc;
        return -1;
    }
    // Our descriptors are all above 2, so these never overwrite one another;
    // nothing of ours beyond the three standard descriptors reaches the
    // program, also descriptors that other code opened without close-on-exec.
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, childIn, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, childOut, 1);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, childErr, 2);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A session of its own: no controlling terminal, like a detached
    // process. The signal state the tool sees is the default one.
    sigset_t none, pipeSig;
    sigemptyset(&none);
    sigemptyset(&pipeSig);
    sigaddset(&pipeSig, SIGPIPE);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &pipeSig);
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

// Collects the child without waiting. True once it has ended. A child that
// is no longer ours (ECHILD) counts as ended: waiting for it could never
// succeed and it must not be signalled.
bool HasEnded(ProcessHandle process, bool* unknown = nullptr) {
    if (unknown) *unknown = false;
    if (!process) return true;
    if (process->reaped) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(process->pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == process->pid) {
        process->reaped = 1;
        process->status = status;
        return true;
    }
    if (r < 0 && errno == ECHILD) {
        process->reaped = 1;
        process->status = -1;
        return true;
    }
    if (r < 0 && unknown) *unknown = true;
    return false;
}

// A wait status as the callers see it. Killed by a signal: 128 + the
// signal number, as a shell reports it, so the result is never 0 (success).
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits 1 ms at most for output on the pipe or, through endFd, the child's
// end.
void WaitAMoment(ChildPipe* pipe) {
    struct pollfd fds[2];
    nfds_t n = 0;
    for (int fd : {pipe->outRead, pipe->endFd}) {
        if (fd < 0) continue;
        fds[n].fd = fd;
        fds[n].events = POLLIN;
        fds[n].revents = 0;
        ++n;
    }
    if (n == 0 || (poll(fds, n, 1) < 0 && errno != EINTR)) {
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
}

// Looks every millisecond, for at most ms milliseconds, whether the child
// has ended, collecting it when it has. False when it still runs then, and
// at once when the wait fails.
bool EndsWithin(ProcessHandle process, long long ms) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        bool unknown = false;
        if (HasEnded(process, &unknown)) return true;
        if (unknown) return false;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000 >= ms) return false;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

// How many bytes wait in the pipe; -1 when that cannot be told.
int Waiting(int fd) {
    int n = 0;
    if (ioctl(fd, FIONREAD, &n) != 0) return -1;
    return n;
}

// Takes what waits in the pipe into the read-ahead buffer. Gives the bytes
// now buffered (> 0), -1 when none wait and the child runs, 0 at the end of
// the output or when a read fails. Reading ahead only takes bytes that are
// already waiting, so every reader sees them exactly as if it had read the
// pipe one byte at a time.
int Fill(ChildPipe* pipe) {
    if (pipe->aheadPos < pipe->aheadLen) return pipe->aheadLen - pipe->aheadPos;
    pipe->aheadPos = pipe->aheadLen = 0;
    if (pipe->outRead < 0) return 0;
    for (int pass = 0; pass < 2; ++pass) {
        int n = Waiting(pipe->outRead);
        if (n > 0) {
            if (n > (int)sizeof pipe->ahead) n = (int)sizeof pipe->ahead;
            ssize_t got;
            do {
                got = read(pipe->outRead, pipe->ahead, (size_t)n);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return 0;
            pipe->aheadLen = (int)got;
            return pipe->aheadLen;
        }
        if (pass == 1) break;
        // Nothing waits: has the child ended? Everything it wrote is in the
        // pipe by then, so one more look decides between data and the end.
        bool unknown = false;
        if (!HasEnded(pipe->process, &unknown) || unknown) return -1;
    }
    return 0;
}

// Fill for the waiting readers: like Fill, but waits (at most 1 ms between
// two looks) until output is buffered (> 0) or the output has ended (0).
// The parent's reading end does not block, so a read takes what waits in
// one call; poll() wakes as soon as output comes or, through endFd, the
// child ends.
int FillWaiting(ChildPipe* pipe) {
    for (;;) {
        if (pipe->aheadPos < pipe->aheadLen) return pipe->aheadLen - pipe->aheadPos;
        pipe->aheadPos = pipe->aheadLen = 0;
        if (pipe->outRead < 0) return 0;
        ssize_t got = read(pipe->outRead, pipe->ahead, sizeof pipe->ahead);
        if (got > 0) {
            pipe->aheadLen = (int)got;
            return pipe->aheadLen;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 || errno != EAGAIN) return 0;  // a failed read is the end
        WaitAMoment(pipe);
        // The non-waiting reader tells data, end or running.
        int n = Fill(pipe);
        if (n >= 0) return n;
    }
}

int OpenEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
    // A pidfd is always close-on-exec.
    int fd = (int)syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? Lift(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

ChildPipe* NewRecord() {
    ChildPipe* pipe = new ChildPipe();  // every field cleared
    pipe->outRead = pipe->outWrite = pipe->inWrite = pipe->inRead = pipe->nullErr = pipe->endFd = -1;
    pipe->process = nullptr;
    pipe->atEnd = 0;
    pipe->aheadPos = pipe->aheadLen = 0;
    return pipe;
}

void CloseRecordFds(ChildPipe* pipe) {
    CloseFd(pipe->outRead);
    CloseFd(pipe->outWrite);
    CloseFd(pipe->nullErr);
    CloseFd(pipe->inRead);
    CloseFd(pipe->inWrite);
    CloseFd(pipe->endFd);
}

// Common start of PipeOpen and PipeOpenDuplex.
ChildPipe* OpenRecord(const char* command, bool duplex, char** err) {
    ChildPipe* pipe = NewRecord();
    bool ok = MakePipe(pipe->outRead, pipe->outWrite);
    // Only our end of the pipe: the child's end is a description of its own.
    if (ok) ok = fcntl(pipe->outRead, F_SETFL, O_NONBLOCK) == 0;
    if (ok && duplex) ok = MakePipe(pipe->inRead, pipe->inWrite);
    if (ok) {
        pipe->nullErr = OpenNull();
        ok = pipe->nullErr >= 0;
    }
    pid_t pid = -1;
    if (ok) {
        // A child of PipeOpen reads the null device: a tool asking a
        // question sees the end of its input at once instead of waiting.
        pid = StartChild(command, duplex ? pipe->inRead : pipe->nullErr, pipe->outWrite, pipe->nullErr);
        ok = pid > 0;
    }
    int saved = errno;
    if (!ok) {
        CloseRecordFds(pipe);
        delete pipe;
        errno = saved;
        ReportWinError(0, err);
        return nullptr;
    }
    // Only the child holds the reading end of its input: once it has ended
    // a write fails at once (EPIPE) instead of filling the pipe and blocking.
    CloseFd(pipe->inRead);
    pipe->process = new ChildProcess{pid, 0, 0};
    pipe->endFd = OpenEndFd(pid);
    ReportWinError(1, err);
    return pipe;
}

}  // namespace

void ReportWinError(int ok, char** err) {
    if (!err) return;
    if (ok) {
        *err = nullptr;
        return;
    }
    *err = strdup(strerror(errno));
}

ChildPipe* PipeOpen(const char* command, const char* mode, char** err) {
    // The parent only ever reads such a child; "rb", "r+" and the like are
    // no modes of ours.
    if (!mode || strcmp(mode, "r") != 0) {
        errno = EINVAL;
        ReportWinError(0, err);
        return nullptr;
    }
    return OpenRecord(command, false, err);
}

int PipeOpenDuplex(ChildPipe** pipe, ProcessHandle* process, const char* command, char** err) {
    if (!pipe) {
        errno = EINVAL;
        ReportWinError(0, err);
        return -1;
    }
    ChildPipe* record = OpenRecord(command, true, err);
    if (!record) return -1;
    *pipe = record;
    if (process) *process = record->process;
    return 0;
}

int RunAndWait(const char* command, char** err) {
    int null = OpenNull();
    if (null < 0) {
        ReportWinError(0, err);
        return -1;
    }
    pid_t pid = StartChild(command, null, null, null);
    int saved = errno;
    CloseFd(null);
    errno = saved;
    ReportWinError(pid > 0, err);
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid) return -1;
    return ExitCodeOf(status);
}

int PipeRead(ChildPipe* pipe, char* buffer, int max) {
    if (!pipe || max < 1) return 0;
    int n = Fill(pipe);
    if (n <= 0) return n;
    if (n > max) n = max;
    memcpy(buffer, pipe->ahead + pipe->aheadPos, (size_t)n);
    pipe->aheadPos += n;
    return n;
}

char* PipeGets(char* buffer, int size, ChildPipe* pipe) {
    if (!pipe || size <= 0) return nullptr;
    int i = 0;
    while (i < size - 1) {
        if (pipe->atEnd) return nullptr;
        int n = FillWaiting(pipe);
        if (n == 0) {
            pipe->atEnd = 1;
            if (i == 0) return nullptr;
            buffer[i] = '\0';
            return buffer;
        }
        int take = size - 1 - i;
        if (take > n) take = n;
        const char* from = pipe->ahead + pipe->aheadPos;
        const void* nl = memchr(from, '\n', (size_t)take);
        if (nl) take = (int)((const char*)nl - from) + 1;
        memcpy(buffer + i, from, (size_t)take);
        pipe->aheadPos += take;
        i += take;
        if (nl) break;
    }
    buffer[i] = '\0';
    return buffer;
}

int PipeReadFully(char* buffer, int size, int count, ChildPipe* pipe) {
    if (!pipe) return 0;
    long long want = (long long)size * count;
    if (want <= 0) return 0;
    int total = want > INT_MAX ? INT_MAX : (int)want;
    int i = 0;
    while (i < total) {
        if (pipe->atEnd) return 0;
        int n = FillWaiting(pipe);
        if (n == 0) {
            pipe->atEnd = 1;
            return i;
        }
        if (n > total - i) n = total - i;
        memcpy(buffer + i, pipe->ahead + pipe->aheadPos, (size_t)n);
        pipe->aheadPos += n;
        i += n;
    }
    return i;
}

int PipeCopyToFile(ChildPipe* pipe, FILE* out) {
    // One write to the file per 64 KB, not per block; the stream owns the
    // buffer.
    setvbuf(out, nullptr, _IOFBF, 65536);
    char block[512];
    int n;
    while ((n = PipeReadFully(block, 1, sizeof block, pipe)) > 0) {
        errno = 0;
        if (fwrite(block, 1, (size_t)n, out) != (size_t)n) return errno ? errno : EIO;
    }
    return 0;
}

void PipeWiden(ChildPipe* pipe) {
    if (!pipe || pipe->outRead < 0) return;
    if (fcntl(pipe->outRead, F_SETPIPE_SZ, 2 << 20) < 0) (void)fcntl(pipe->outRead, F_SETPIPE_SZ, 1 << 20);
}

void PipeWaitAMoment(ChildPipe* pipe) {
    if (pipe) WaitAMoment(pipe);
}

int PipeExitStatus(ChildPipe* pipe) {
    ProcessHandle child = pipe ? pipe->process : nullptr;
    if (!child) return -1;
    if (!child->reaped) {
        // Our own child, not yet collected, so its pid is still its own; its
        // output has ended, so it is ending.
        int status = 0;
        pid_t r;
        do {
            r = waitpid(child->pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        child->reaped = 1;
        child->status = r == child->pid ? status : -1;
    }
    return child->status == -1 ? -1 : ExitCodeOf(child->status);
}

// SIGPIPE: a write to a child that has ended must not end the program. We
// block SIGPIPE in this thread around the write and take a SIGPIPE that the
// write raised off the pending set, rather than ignoring it process-wide:
// the program's own disposition (and what other code expects of it) stays
// as it was, and children never inherit an ignored SIGPIPE.
int PipeWrite(const char* buffer, int size, int count, ChildPipe* pipe) {
    if (!pipe || pipe->inWrite < 0) return -1;
    long long want = (long long)size * count;
    if (want <= 0) return 0;
    size_t total = want > INT_MAX ? INT_MAX : (size_t)want;

    sigset_t pipeSet, old, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigemptyset(&pending);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);

    size_t done = 0;
    bool broken = false;
    while (done < total) {
        ssize_t n = write(pipe->inWrite, buffer + done, total - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            broken = n < 0 && errno == EPIPE;
            break;
        }
    }
    if (broken && !wasPending) {
        struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return (int)done;
}

int PipePuts(const char* text, ChildPipe* pipe) {
    return PipeWrite(text, (int)strlen(text), 1, pipe);
}

void WaitOrTerminate(ProcessHandle process) {
    if (!process) return;
    if (EndsWithin(process, 500)) return;
    // Not yet collected (also when the wait failed), so the pid is still
    // this child's and safe to signal.
    kill(process->pid, SIGKILL);
    // A killed child is normally gone at once and collected here. One stuck
    // in the kernel (I/O on a hung drive) ends only when that I/O returns:
    // it is not waited for, PipeClose hands it to the later collection.
    EndsWithin(process, 100);
}

void PipeClose(ChildPipe* pipe) {
    if (!pipe) return;
    CloseFd(pipe->outRead);
    CloseFd(pipe->outWrite);
    CloseFd(pipe->nullErr);
    if (pipe->process) {
        // Neither waits for nor ends the child; one that still runs is
        // reaped later.
        if (!HasEnded(pipe->process)) AddOrphan(pipe->process->pid);
        delete pipe->process;
        pipe->process = nullptr;
    }
    CloseFd(pipe->inRead);
    CloseFd(pipe->inWrite);
    CloseFd(pipe->endFd);
    ReapOrphans();
    delete pipe;
}

void RestoreChildSignal() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}
