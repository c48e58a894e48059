#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "RunnerTestUtil.h"
#include "TestEnv.h"

namespace {

typedef std::vector<std::string> Lines;

// Entries of /proc/self/fd are the open descriptors, so equal counts before and after a call show
// that it left none behind. Names with a leading dot are the directory's own entries.
int CountOwnFds() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

// Owns a started child for one test and closes it at the end.
struct Child {
    // Stays null when the start failed; the destructor then relies on PipeClose accepting null.
    ChildPipe* pipe = nullptr;
    explicit Child(const std::vector<std::string>& script) {
        pipe = PipeOpen(Sim(script).c_str(), "r", nullptr);
    }
    Child() {}
    ~Child() { PipeClose(pipe); }
};

// The process handle is the one inside the pipe's record (pipe->process), so it must be used
// before PipeClose, not after.
struct Duplex {
    ChildPipe* pipe = nullptr;
    ProcessHandle process = nullptr;
    // 0 when the child was started, -1 when it was not; pipe is null after a failure.
    int result;
    explicit Duplex(const std::vector<std::string>& script) {
        result = PipeOpenDuplex(&pipe, &process, Sim(script).c_str(), nullptr);
    }
    ~Duplex() {
        if (pipe) {
            // Waiting comes first because closing does not wait. A child that has been told to
            // quit ends here at once; one that goes on running costs about half a second and is
            // then killed.
            WaitOrTerminate(process);
            PipeClose(pipe);
        }
    }
};

// Turns the end of the output into the text "(null)", so that a test can compare it like a line.
// The size includes the terminating zero: size 4 gives at most three characters.
std::string Gets(ChildPipe* pipe, int size = 256) {
    std::vector<char> buffer(size);
    char* r = PipeGets(buffer.data(), size, pipe);
    return r ? std::string(r) : std::string("(null)");
}

// ---- start failures -------------------------------------------------------

class RunnerStartFailure : public testing::Test {
protected:
    // Puts one bad command through the three ways to start a child. Each must report failure and
    // hand back the text of the expected errno in memory that the caller frees.
    void Expect(const std::string& command, int error) {
        SCOPED_TRACE(command);
        // Taken before the first start, so that pipe ends made for a child that then fails to
        // start are counted as left open.
        int before = CountOwnFds();
        char* err = nullptr;
        EXPECT_EQ(PipeOpen(command.c_str(), "r", &err), nullptr);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, strerror(error));
        free(err);

        ChildPipe* pipe = nullptr;
        ProcessHandle process = nullptr;
        // The old text has been freed; with null here, a text found afterwards must come from the
        // next call.
        err = nullptr;
        EXPECT_EQ(PipeOpenDuplex(&pipe, &process, command.c_str(), &err), -1);
        EXPECT_EQ(pipe, nullptr);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, strerror(error));
        free(err);

        err = nullptr;
        EXPECT_EQ(RunAndWait(command.c_str(), &err), -1);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, strerror(error));
        free(err);

        // Without an error place the failure is the same.
        EXPECT_EQ(PipeOpen(command.c_str(), "r", nullptr), nullptr);
        EXPECT_EQ(RunAndWait(command.c_str(), nullptr), -1);
        EXPECT_EQ(CountOwnFds(), before) << "a descriptor stayed open";
        // A start that fails after a child process was made must collect that process itself, as
        // the caller gets no handle to do it with.
        EXPECT_TRUE(ZombieChildren().empty());
    }
};

TEST_F(RunnerStartFailure, MissingProgramGivesTheSystemText) {
    Expect("no-such-program-korvel -v", ENOENT);
    Expect("/nonexistent/dir/prog", ENOENT);
    // A command without a single word, empty or just blanks and tabs, counts as a missing program.
    Expect("", ENOENT);
    Expect("  \t ", ENOENT);
}

TEST_F(RunnerStartFailure, ProgramThatCannotBeExecuted) {
    std::string dir = testenv::MakeScratchDir("exec");
    std::string plain = dir + "/notexec";
    testenv::WriteFile(plain, "#!/bin/sh\nexit 0\n");
    // With no execute bit set for anyone, exec is refused with EACCES even for root, although the
    // script has a proper first line.
    chmod(plain.c_str(), 0644);
    Expect(plain, EACCES);
    // Executable but no program format: never handed to a shell instead.
    std::string text = dir + "/text";
    // There is no #! line, so the kernel finds no way to run the file and answers ENOEXEC.
    testenv::WriteFile(text, "echo hello\n");
    chmod(text.c_str(), 0755);
    Expect(text, ENOEXEC);
}

TEST(RunnerStart, SuccessClearsTheErrorText) {
    // The error place starts out pointing at this local text, so a call that leaves it untouched
    // on success is noticed. It must not be freed.
    char junk[] = "junk";
    char* err = junk;
    ChildPipe* pipe = PipeOpen(Sim({"exit", "0"}).c_str(), "r", &err);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(err, nullptr);
    // -1 stands for no descriptor: a child opened for reading has no input pipe.
    EXPECT_EQ(pipe->inWrite, -1);
    EXPECT_EQ(pipe->inRead, -1);
    EXPECT_EQ(pipe->atEnd, 0);
    PipeClose(pipe);

    err = junk;
    ChildPipe* duplex = nullptr;
    ProcessHandle process = nullptr;
    ASSERT_EQ(PipeOpenDuplex(&duplex, &process, Sim({"exit", "0"}).c_str(), &err), 0);
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(process, duplex->process);
    WaitOrTerminate(process);
    PipeClose(duplex);

    err = junk;
    // An empty script exits with 0.
    EXPECT_EQ(RunAndWait(Sim({}).c_str(), &err), 0);
    EXPECT_EQ(err, nullptr);
}

TEST(RunnerStart, ReportWinErrorGivesErrnoText) {
    char* err = nullptr;
    // Set directly before the call, since other library calls in between could change errno.
    errno = EACCES;
    ReportWinError(0, &err);
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err, strerror(EACCES));
    free(err);
    // err still holds the address of the freed text, so finding null proves that a non-zero first
    // argument clears the place.
    ReportWinError(1, &err);
    EXPECT_EQ(err, nullptr);
    ReportWinError(0, nullptr);  // no place: nothing happens
}

// The parent only ever reads a child started by PipeOpen: any other mode
// is refused before anything is started.
TEST(RunnerStart, PipeOpenTakesReadModeOnly) {
    // The command would create this file, so the file's absence later shows that no mode got as
    // far as starting a child.
    std::string file = testenv::MakeScratchDir("mode") + "/started";
    std::string command = Sim({"to", file, "line", "started"});
    // The mode must be exactly "r": a capital, a blank on either side, or one more letter is
    // refused with EINVAL.
    for (const char* mode : {"rb", "r+", "rw", "w", "", "R", " r", "r ", "rr"}) {
        SCOPED_TRACE(std::string("mode \"") + mode + "\"");
        int before = CountOwnFds();
        char* err = nullptr;
        ChildPipe* pipe = PipeOpen(command.c_str(), mode, &err);
        EXPECT_EQ(pipe, nullptr);
        // Does nothing for a refused mode; had a record come back after all, it is closed before
        // the next round.
        PipeClose(pipe);
        ASSERT_NE(err, nullptr);
        EXPECT_STREQ(err, strerror(EINVAL));
        free(err);
        EXPECT_EQ(CountOwnFds(), before);
    }
    // A null mode is refused as well, here without an error place.
    EXPECT_EQ(PipeOpen(command.c_str(), nullptr, nullptr), nullptr);
    // Nothing was started: a child would have written the file by now.
    EXPECT_EQ(RunAndWait(Sim({"sleep", "50"}).c_str(), nullptr), 0);
    EXPECT_FALSE(testenv::Exists(file));

    // The same kind of start with the mode "r" goes through, so the refusals above come from the
    // mode.
    Child c({"line", "read"});
    ASSERT_NE(c.pipe, nullptr);
    EXPECT_EQ(Gets(c.pipe), "read\n");
}

// ---- RunAndWait -----------------------------------------------------------

TEST(RunAndWait, GivesTheExitCode) {
    // Exit codes come back unchanged over their whole range up to 255. Signals 9 and 15 give 137
    // and 143, and -1 remains for a run that gave no status.
    struct Case {
        std::vector<std::string> script;
        int result;
    } cases[] = {
        {{}, 0},
        {{"exit", "2"}, 2},
        {{"exit", "255"}, 255},
        {{"sleep", "50", "exit", "7"}, 7},
        // Killed by a signal: 128 + the signal, never 0.
        {{"signal", "9"}, 128 + SIGKILL},
        {{"signal", "15"}, 128 + SIGTERM},
    };
    for (const Case& c : cases) EXPECT_EQ(RunAndWait(Sim(c.script).c_str(), nullptr), c.result) << Sim(c.script);
}

TEST(RunAndWait, ChildHasOnlyTheNullDevice) {
    std::string file = testenv::MakeScratchDir("run") + "/fds";
    // Standard output is the null device, so the script sends its report to a file. The exit code
    // 3 shows that the script ran to its end.
    EXPECT_EQ(RunAndWait(Sim({"to", file, "stdin", "fds", "exit", "3"}).c_str(), nullptr), 3);
    // The whole text is compared, so one more inherited descriptor would add a line and fail the
    // test.
    EXPECT_EQ(testenv::ReadFile(file), "stdin 0\nfd 0 /dev/null\nfd 1 /dev/null\nfd 2 /dev/null\n");
}

// A program started with SIGCHLD ignored (a setting that survives exec) has
// its children reaped by the system, so no exit status can be read and
// every run gives -1, until it calls RestoreChildSignal() as the programs
// do first thing in main.
TEST(RunAndWait, SigchldIgnoredByOurStarterUntilRestored) {
    struct Case {
        void (*disposition)(int);
        const char* output;
    } cases[] = {
        {SIG_IGN, "ignored 1\nbefore -1\nafter 3\n"},
        {SIG_DFL, "ignored 0\nbefore 3\nafter 3\n"},
    };
    std::string command = Sim({"exit", "3"});
    for (const Case& c : cases) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // The setting is made between fork and exec, so it reaches the probe program without
        // touching the test program's own SIGCHLD handling.
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            // Descriptor 1 now holds the write end; the originals are closed so that the probe
            // does not inherit them.
            close(out[0]);
            close(out[1]);
            signal(SIGCHLD, c.disposition);
            execl(SIGCHLD_PROBE, SIGCHLD_PROBE, command.c_str(), (char*)nullptr);
            // Reached when exec fails. The status 127 then fails the check below, and _exit leaves
            // the copied test program without running its exit handlers.
            _exit(127);
        }
        // The read loop ends when the last write end is closed, so the parent must give up its own
        // copy first or it would wait forever.
        close(out[1]);
        std::string got;
        char buf[256];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, (size_t)n);
        close(out[0]);
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(got, c.output);
    }
}

// ---- reading --------------------------------------------------------------

TEST(PipeGets, ChildWithoutOutputEndsAtOnce) {
    // The type is spelled out because a bare {} could just as well mean a default-made Child to
    // copy.
    Child a(Lines{});
    ASSERT_NE(a.pipe, nullptr);
    EXPECT_EQ(Gets(a.pipe), "(null)");
    EXPECT_EQ(a.pipe->atEnd, 1);
    Child b({"sleep", "30"});
    char buffer[512];
    // The block reader sets the end flag too, here after waiting for a child that stays silent for
    // a moment and ends.
    EXPECT_EQ(PipeReadFully(buffer, 1, 512, b.pipe), 0);
    EXPECT_EQ(b.pipe->atEnd, 1);
}

TEST(PipeGets, FinalLineWithoutNewlineComesOnce) {
    // The doubled backslash sends the two characters \n to the child, which turns them into a
    // newline; its output is three bytes.
    Child c({"out", "a\\nb"});
    EXPECT_EQ(Gets(c.pipe), "a\n");
    EXPECT_EQ(Gets(c.pipe), "b");
    EXPECT_EQ(Gets(c.pipe), "(null)");
    EXPECT_EQ(Gets(c.pipe), "(null)");
    // Once at the end the pipe is not looked at: the block reader agrees.
    char buffer[8];
    EXPECT_EQ(PipeReadFully(buffer, 1, 8, c.pipe), 0);
}

TEST(PipeGets, LongLineComesInPieces) {
    // The output is seven bytes with the newline. Size 4 leaves room for three, so they come as 3
    // + 3 + 1.
    Child c({"line", "abcdef"});
    EXPECT_EQ(Gets(c.pipe, 4), "abc");
    EXPECT_EQ(Gets(c.pipe, 4), "def");
    EXPECT_EQ(Gets(c.pipe, 4), "\n");
    EXPECT_EQ(Gets(c.pipe, 4), "(null)");

    Child d({"line", "abcdef"});
    EXPECT_EQ(Gets(d.pipe, 4), "abc");
    // Size 5 holds the four bytes "def\n" and the zero exactly, so the newline is not left for a
    // piece of its own.
    EXPECT_EQ(Gets(d.pipe, 5), "def\n");
    EXPECT_EQ(Gets(d.pipe, 5), "(null)");
}

TEST(PipeGets, KeepsCarriageReturnsAndWaitsForSlowOutput) {
    // "ab" and the rest of its line are written 100 ms apart. A pause must not end a line, so one
    // call has to join both writes.
    Child c({"out", "ab", "sleep", "100", "out", "c\\r\\n", "sleep", "50", "line", "d"});
    EXPECT_EQ(Gets(c.pipe), "abc\r\n");
    EXPECT_EQ(Gets(c.pipe), "d\n");
    EXPECT_EQ(Gets(c.pipe), "(null)");
}

TEST(PipeGets, LineWrittenAtTheEndIsNotLost) {
    // The child writes and exits right away, so its end can be seen before its output has been
    // read. The timing varies, hence the many rounds.
    for (int i = 0; i < 40; ++i) {
        Child c({"line", "last words", "exit", "0"});
        ASSERT_EQ(Gets(c.pipe), "last words\n") << "round " << i;
        ASSERT_EQ(Gets(c.pipe), "(null)");
    }
}

TEST(PipeReadFully, CountsBytesAndEndsWithZero) {
    Child c({"bytes", "1000"});
    char buffer[512];
    EXPECT_EQ(PipeReadFully(buffer, 1, 512, c.pipe), 512);
    // 1000 bytes are 512 + 488. A count below the one asked for means that the end was reached,
    // and later calls give 0.
    EXPECT_EQ(PipeReadFully(buffer, 1, 512, c.pipe), 488);
    EXPECT_EQ(PipeReadFully(buffer, 1, 512, c.pipe), 0);
    EXPECT_EQ(PipeReadFully(buffer, 1, 512, c.pipe), 0);
}

TEST(PipeReadFully, DeliversEveryByteInOrder) {
    Child c({"out", "x\\0y\\n\\xff", "sleep", "20", "bytes", "300000"});
    std::string all = ReadBytes(c.pipe);
    ASSERT_EQ(all.size(), 5u + 300000u);
    // The length is given because the text has a zero byte in it, which would otherwise cut it
    // after "x".
    EXPECT_EQ(all.substr(0, 5), std::string("x\0y\n\xff", 5));
    // The shift by 9 moves the pattern on by one after every 512 bytes: byte 0 is 0, while byte
    // 512 is (67072 + 1) & 0xff = 1. A lost or doubled block of 512 bytes therefore shows up.
    for (long long i = 0; i < 300000; ++i)
        ASSERT_EQ(all[5 + i], (char)((i * 131 + (i >> 9)) & 0xff)) << "byte " << i;
}

TEST(PipeRead, NeverWaits) {
    // A read that waited for the output would take the child's whole quiet
    // second; one that returns at once takes no time at all, so half of it
    // is room enough for a busy machine.
    Child c({"sleep", "1000", "out", "z"});
    char b[4];
    long long start = NowMs();
    EXPECT_EQ(PipeRead(c.pipe, b, 4), -1);
    EXPECT_LT(NowMs() - start, 500);
    int r;
    while ((r = PipeRead(c.pipe, b, 4)) == -1) usleep(1000);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b[0], 'z');
    while ((r = PipeRead(c.pipe, b, 4)) == -1) usleep(1000);
    EXPECT_EQ(r, 0);
    // It does not look at the end flag; the end stays the end.
    EXPECT_EQ(Gets(c.pipe), "(null)");
    EXPECT_EQ(PipeRead(c.pipe, b, 4), 0);
}

// A reader that polls waits on the pipe a moment at a time, and reads the
// child's end once its output has ended.
TEST(PipeExitStatus, GivesHowTheChildEndedOnceItsOutputHasEnded) {
    struct Case {
        std::vector<std::string> script;
        int result;
    } cases[] = {
        {{"line", "x"}, 0},
        {{"line", "x", "exit", "3"}, 3},
        {{"sleep", "30", "exit", "9"}, 9},
        {{"out", "y", "signal", "9"}, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        ChildPipe* pipe = PipeOpen(Sim(c.script).c_str(), "r", nullptr);
        ASSERT_NE(pipe, nullptr);
        char b[64];
        int r;
        // Reads until the answer is 0. The wait sits in the -1 case alone, so output that is
        // already there is taken without a pause.
        while ((r = PipeRead(pipe, b, sizeof b)) != 0)
            if (r < 0) PipeWaitAMoment(pipe);
        EXPECT_EQ(PipeExitStatus(pipe), c.result) << Sim(c.script);
        // The system hands out an exit status once, so the record must keep it for a second
        // question.
        EXPECT_EQ(PipeExitStatus(pipe), c.result) << "asked again: " << Sim(c.script);
        PipeClose(pipe);
    }
    EXPECT_EQ(PipeExitStatus(nullptr), -1);
}

// The child's output reaches the file whole; a file that cannot take it (a
// full disk) is an error, not a short copy.
TEST(PipeCopyToFile, CopiesEveryByteAndTellsAFullDisk) {
    std::string file = testenv::MakeScratchDir("copy") + "/out";
    ChildPipe* pipe = PipeOpen(Sim({"bytes", "200000"}).c_str(), "r", nullptr);
    ASSERT_NE(pipe, nullptr);
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(PipeCopyToFile(pipe, out), 0);
    EXPECT_EQ(PipeExitStatus(pipe), 0);
    PipeClose(pipe);
    // fclose writes out what the stream still buffers, so it has to succeed before the file is
    // compared.
    ASSERT_EQ(fclose(out), 0);
    // A second run of the same script supplies the bytes to compare with.
    ChildPipe* again = PipeOpen(Sim({"bytes", "200000"}).c_str(), "r", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(testenv::ReadFile(file), ReadBytes(again));
    PipeClose(again);

    pipe = PipeOpen(Sim({"bytes", "200000"}).c_str(), "r", nullptr);
    ASSERT_NE(pipe, nullptr);
    // /dev/full can be opened, but a write to it fails with ENOSPC, as on a full disk.
    // PipeCopyToFile returns that errno value.
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(PipeCopyToFile(pipe, full), ENOSPC);
    PipeClose(pipe);
    fclose(full);
}

// The readers, mixed at random, must give exactly what one-byte reads give.
class MixedReaders : public testing::TestWithParam<int> {};

TEST_P(MixedReaders, MatchOneByteReads) {
    std::mt19937 rng(GetParam());
    std::string data;
    for (int i = 0; i < 20000; ++i) {
        // Of 20 values, two give a newline, one a carriage return and the other 17 a letter, so
        // lines are about ten bytes long and often meet the buffer sizes used below.
        unsigned k = rng() % 20;
        data += k < 2 ? '\n' : k == 2 ? '\r' : (char)('a' + rng() % 26);
    }
    std::string file = testenv::MakeScratchDir("mix") + "/data";
    testenv::WriteFile(file, data);
    Child c({"cat", file, std::to_string(500 + rng() % 1500), "1"});
    ASSERT_NE(c.pipe, nullptr);

    // The model of the pipe: pos counts the bytes taken so far, and atEnd follows the record's end
    // flag, which PipeGets and PipeReadFully set but PipeRead does not.
    size_t pos = 0;
    bool atEnd = false;
    std::vector<char> buffer(1024);
    // Ends when the data is used up and the flag has been seen. The step limit stops a reader that
    // makes no progress.
    for (int step = 0; step < 100000 && !(atEnd && pos == data.size()); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " at " + std::to_string(pos));
        switch (rng() % 3) {
        case 0: {
            int max = 1 + rng() % 50;
            int r;
            while ((r = PipeRead(c.pipe, buffer.data(), max)) == -1) usleep(500);
            // The end may be reported just when everything has been read. atEnd stays as it is,
            // because PipeRead leaves the flag alone and the other readers must still find the end
            // themselves.
            if (r == 0) {
                ASSERT_EQ(pos, data.size());
            } else {
                // How much is ready depends on timing, so the model accepts any length up to max
                // and checks the content.
                ASSERT_LE(r, max);
                ASSERT_EQ(std::string(buffer.data(), r), data.substr(pos, r));
                pos += r;
            }
            break;
        }
        case 1: {
            int size = 1 + rng() % 40;
            char* r = PipeGets(buffer.data(), size, c.pipe);
            size_t take = 0;
            bool null = false;
            // Size 1 has room for the terminating zero alone: the answer is an empty string, not
            // null, even at the end.
            if (size == 1) {
                take = 0;
            } else if (atEnd) {
                null = true;
            } else {
                size_t nl = data.find('\n', pos);
                // Length of the rest of the line with its newline, or of the remaining data if no
                // newline follows. With pos 10 and the newline at 14 it is 5.
                size_t line = (nl == std::string::npos ? data.size() : nl + 1) - pos;
                // The buffer is full before the reader looks further. With size 6 and five bytes
                // left, all five are taken, but the end has not been noticed yet and atEnd stays
                // false.
                if (line >= (size_t)size - 1) {
                    take = size - 1;
                } else {
                    take = line;
                    // No newline and room left over: the reader ran into the end of the output.
                    // What it had collected is still returned; null comes if that was nothing.
                    if (nl == std::string::npos) {
                        atEnd = true;
                        null = take == 0;
                    }
                }
            }
            if (null) {
                ASSERT_EQ(r, nullptr);
            } else {
                ASSERT_EQ(r, buffer.data());
                ASSERT_EQ(std::string(r), data.substr(pos, take));
                pos += take;
            }
            break;
        }
        default: {
            int count = 1 + rng() % 700;
            int r = PipeReadFully(buffer.data(), 1, count, c.pipe);
            if (atEnd) {
                ASSERT_EQ(r, 0);
                break;
            }
            size_t expect = std::min((size_t)count, data.size() - pos);
            // A short count means that the reader met the end. When exactly count bytes were left,
            // it has not looked further, and the flag stays unset until the next call.
            if (expect < (size_t)count) atEnd = true;
            ASSERT_EQ(r, (int)expect);
            ASSERT_EQ(std::string(buffer.data(), r), data.substr(pos, r));
            pos += r;
        }
        }
    }
    EXPECT_EQ(pos, data.size());
}

INSTANTIATE_TEST_SUITE_P(Runner, MixedReaders, testing::Values(1, 2, 3, 4));

// ---- an interactive child -------------------------------------------------

TEST(RunnerDuplex, ConversationAndQuit) {
    Duplex d({"serve"});
    ASSERT_EQ(d.result, 0);
    ASSERT_NE(d.pipe, nullptr);
    EXPECT_EQ(d.process, d.pipe->process);
    EXPECT_EQ(PipePuts("hello\n", d.pipe), 6);
    EXPECT_EQ(Gets(d.pipe), "hello\n");
    EXPECT_EQ(PipeWrite("ab,cd,\n", 1, 7, d.pipe), 7);
    EXPECT_EQ(PipeWrite("xyz\nuvw\n", 2, 4, d.pipe), 8);  // bytes, not items
    EXPECT_EQ(Gets(d.pipe), "ab,cd,\n");
    EXPECT_EQ(Gets(d.pipe), "xyz\n");
    EXPECT_EQ(Gets(d.pipe), "uvw\n");
    EXPECT_EQ(PipePuts("", d.pipe), 0);
    EXPECT_EQ(PipePuts("quit\n", d.pipe), 5);
    EXPECT_EQ(Gets(d.pipe), "(null)");
    // The child has ended: no waiting out the half second.
    long long start = NowMs();
    WaitOrTerminate(d.process);
    EXPECT_LT(NowMs() - start, 400);
    ASSERT_TRUE(d.process->reaped);
    EXPECT_TRUE(WIFEXITED(d.process->status));
    EXPECT_EQ(WEXITSTATUS(d.process->status), 0);
}

TEST(RunnerDuplex, StubbornChildIsEndedAfterHalfASecond) {
    Duplex d({"serve-stubborn"});
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(PipePuts("quit\n", d.pipe), 5);
    EXPECT_EQ(Gets(d.pipe), "quit\n");  // echoed, not obeyed
    long long start = NowMs();
    WaitOrTerminate(d.process);
    long long took = NowMs() - start;
    EXPECT_GE(took, 490);
    EXPECT_LT(took, 10000) << "not ended after the half second";
    // Ended: the reader sees the end (collecting it, should the kill have
    // taken longer than WaitOrTerminate looks), a second wait returns at once.
    EXPECT_EQ(Gets(d.pipe), "(null)");
    ASSERT_TRUE(d.process->reaped);
    EXPECT_TRUE(WIFSIGNALED(d.process->status));
    EXPECT_EQ(WTERMSIG(d.process->status), SIGKILL);
    start = NowMs();
    WaitOrTerminate(d.process);
    EXPECT_LT(NowMs() - start, 400) << "waited again for a child already collected";
}

TEST(WaitOrTerminate, NeverSignalsAProcessThatIsNotAChild) {
    // Our own pid stands for a recycled one: signalling it would end this
    // test program. Reaped already, or not our child: no signal.
    ChildProcess reaped = {getpid(), 1, 0};
    WaitOrTerminate(&reaped);
    ChildProcess stranger = {getpid(), 0, 0};
    long long start = NowMs();
    WaitOrTerminate(&stranger);
    EXPECT_LT(NowMs() - start, 400) << "waited for a process that is not a child";
    EXPECT_TRUE(stranger.reaped);
    WaitOrTerminate(nullptr);
}

TEST(PipeWrite, ReadOnlyRecordHasNoInput) {
    Child c({"stdin"});
    // -1 says that there is no input pipe at all, unlike the 0 for a child that has ended.
    EXPECT_EQ(PipeWrite("abc", 1, 3, c.pipe), -1);
    EXPECT_EQ(PipePuts("abc\n", c.pipe), -1);
    EXPECT_EQ(Gets(c.pipe), "stdin 0\n");
}

class RunnerSigPipe : public testing::Test {
protected:
    void SetUp() override {
        // The program's own disposition is the default: a SIGPIPE that got
        // through would end this test program.
        struct sigaction sa;
        sigaction(SIGPIPE, nullptr, &sa);
        ASSERT_EQ(sa.sa_handler, SIG_DFL);
    }
    void TearDown() override {
        sigset_t pending;
        // A SIGPIPE held back during a write and left pending would strike as soon as it is
        // unblocked, so it must have been taken away again.
        sigpending(&pending);
        EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "SIGPIPE left pending";
        sigset_t mask;
        // With a null set the call changes nothing and just reads the current mask.
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        EXPECT_FALSE(sigismember(&mask, SIGPIPE)) << "SIGPIPE left blocked";
    }
};

TEST_F(RunnerSigPipe, WriteToEndedChildReturnsZero) {
    Duplex d({"exit", "0"});
    ASSERT_EQ(d.result, 0);
    // Reading to the end first makes sure that nobody holds the other end of the input pipe when
    // the writes come.
    EXPECT_EQ(Gets(d.pipe), "(null)");  // it has ended
    EXPECT_EQ(PipePuts("anyone there?\n", d.pipe), 0);
    EXPECT_EQ(PipeWrite("again", 1, 5, d.pipe), 0);
}

TEST_F(RunnerSigPipe, LargeWriteToChildThatEndsReturns) {
    Duplex d({"sleep", "100", "exit", "0"});
    ASSERT_EQ(d.result, 0);
    std::string big(4 << 20, 'x');
    long long start = NowMs();
    int n = PipeWrite(big.data(), 1, (int)big.size(), d.pipe);
    EXPECT_LT(NowMs() - start, 30000) << "the write outlived the child";
    EXPECT_GE(n, 0);
    EXPECT_LT(n, (int)big.size());  // only what the pipe took
}

// ---- what the child gets --------------------------------------------------

class RunnerChildSetup : public testing::Test {
protected:
    int m_high = -1, m_low = -1;
    void SetUp() override {
        // Descriptors of ours without close-on-exec, one as high as we may go.
        m_low = open("/dev/null", O_RDONLY);
        struct rlimit rl;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
        // Descriptors run up to the soft limit minus one. dup2 gives a copy without close-on-exec,
        // so a child would inherit it unless the runner keeps it out; clearing just the low
        // numbers would miss this one.
        m_high = dup2(m_low, (int)rl.rlim_cur - 1);
        ASSERT_GE(m_high, 0);
    }
    void TearDown() override {
        close(m_low);
        close(m_high);
    }
};

TEST_F(RunnerChildSetup, ReadingChildGetsOutputPipeAndNullDevice) {
    Child c({"stdin", "fds"});
    Lines lines = ReadLines(c.pipe);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "stdin 0\n");
    EXPECT_EQ(lines[1], "fd 0 /dev/null\n");
    // The pipe's number differs from run to run, so the ten characters before it are compared.
    EXPECT_EQ(lines[2].substr(0, 10), "fd 1 pipe:");
    EXPECT_EQ(lines[3], "fd 2 /dev/null\n");
}

TEST_F(RunnerChildSetup, InteractiveChildGetsTwoPipes) {
    Duplex d({"fds", "serve"});
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(Gets(d.pipe).substr(0, 10), "fd 0 pipe:");
    EXPECT_EQ(Gets(d.pipe).substr(0, 10), "fd 1 pipe:");
    EXPECT_EQ(Gets(d.pipe), "fd 2 /dev/null\n");
    // The listing is over if the next line is this echo; a further descriptor would have come
    // first.
    EXPECT_EQ(PipePuts("more\n", d.pipe), 5);
    EXPECT_EQ(Gets(d.pipe), "more\n");  // nothing else was listed
    PipePuts("quit\n", d.pipe);
}

// A GUI program may be started with its standard descriptors closed. The
// runner's pipes must not take their places: what the program itself writes
// to its standard output or error would land in a tool's output.
TEST(RunnerChild, StartsWhenOurStandardDescriptorsAreClosed) {
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) {
        // The copies are placed at 10 or above to keep 0 to 2 free, and close on exec so that the
        // children do not get them.
        saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ASSERT_GE(saved[fd], 0);
    }
    for (int fd = 0; fd < 3; ++fd) close(fd);
    // Until the descriptors are restored, results are just stored and no check is made: a failure
    // message would go to a closed descriptor or into whatever was opened in its place.
    Lines lines;
    std::string echoed;
    {
        Child c({"sleep", "30", "stdin", "fds"});
        // Whether these writes fail does not matter; what counts is that their text does not
        // appear among the lines read below.
        if (write(1, "stray out\n", 10) < 0 || write(2, "stray err\n", 10) < 0) {
        }
        if (c.pipe) lines = ReadLines(c.pipe);
        Duplex d({"serve"});
        if (d.pipe) {
            if (write(1, "stray out\n", 10) < 0 || write(2, "stray err\n", 10) < 0) {
            }
            PipePuts("hello\n", d.pipe);
            echoed = Gets(d.pipe);
            PipePuts("quit\n", d.pipe);
        }
    }
    int status = RunAndWait(Sim({"exit", "5"}).c_str(), nullptr);
    // Puts the old descriptors back under their numbers before the first check, so that messages
    // are seen again.
    for (int fd = 0; fd < 3; ++fd) {
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    ASSERT_EQ(lines.size(), 4u) << lines[0];
    EXPECT_EQ(lines[0], "stdin 0\n");
    EXPECT_EQ(lines[1], "fd 0 /dev/null\n");
    EXPECT_EQ(lines[2].substr(0, 10), "fd 1 pipe:");
    EXPECT_EQ(lines[3], "fd 2 /dev/null\n");
    EXPECT_EQ(echoed, "hello\n");
    EXPECT_EQ(status, 5);
}

TEST(RunnerChild, OwnSessionWithoutTerminalAndOurDirectory) {
    std::string dir = testenv::MakeScratchDir("cwd");
    // The child prints its directory with links resolved, so the expected path is resolved as
    // well.
    char* real = realpath(dir.c_str(), nullptr);
    testenv::ScopedCwd cwd(dir);
    Child c({"session", "cwd"});
    EXPECT_EQ(ReadLines(c.pipe), (Lines{"session 1\n", "tty 0\n", std::string(real) + "\n"}));
    free(real);
}

TEST(RunnerChild, EveryValueArrivesAsOneArgument) {
    // Values that quoting easily spoils: empty, blanks, quotes, backslashes at the end or before a
    // quote, shell characters, and bytes outside ASCII. No shell may expand $HOME, * or the
    // backquotes.
    std::vector<std::string> values = {"",      "two words", "\ttab",      "a\"b",     "\\",
                                       "a\\",   "\\\"",      "C:\\dir x\\", ">out",    "a|b",
                                       "a&b",   "%TEMP%",    "$HOME",      "*",        "-v",
                                       "\"\"", "x\\\\\"y",  "\xe9t\xe9",   "semi;colon", "`id`"};
    std::vector<std::string> script = {"args"};
    script.insert(script.end(), values.begin(), values.end());
    Child c(script);
    Lines lines = ReadLines(c.pipe);
    ASSERT_EQ(lines.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The child reports its arguments in hex, so control characters and odd bytes compare
        // exactly: "a|b" becomes "arg 617c62", and the empty value "arg " with nothing after it.
        std::string hex;
        // Through a signed char the byte e9 would be widened to a negative int and printed as
        // ffffffe9.
        for (unsigned char ch : values[i]) {
            char two[3];
            snprintf(two, sizeof two, "%02x", ch);
            hex += two;
        }
        EXPECT_EQ(lines[i], "arg " + hex + "\n") << "value " << i;
    }
}

// ---- interrupted system calls ---------------------------------------------

volatile sig_atomic_t g_alarms = 0;
// The handler has to exist because an ignored signal interrupts nothing. It does no more than
// raise a counter of the type that a handler may write.
void OnAlarm(int) { g_alarms = g_alarms + 1; }

// A timer interrupts every wait of the runner (no SA_RESTART): each call
// must carry on as if nothing had happened.
class RunnerInterrupted : public testing::Test {
protected:
    struct sigaction m_old;
    void SetUp() override {
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = OnAlarm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ASSERT_EQ(sigaction(SIGALRM, &sa, &m_old), 0);
        // The first alarm comes after 2000 microseconds and then one every 2 ms, so a wait of 100
        // ms is interrupted about 50 times.
        struct itimerval every = {{0, 2000}, {0, 2000}};
        ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
        g_alarms = 0;
    }
    void TearDown() override {
        struct itimerval off = {{0, 0}, {0, 0}};
        // The timer is stopped before the old handler returns: the default action of SIGALRM would
        // end the test program.
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &m_old, nullptr);
        EXPECT_GT(g_alarms, 10) << "the timer did not interrupt";
    }
};

TEST_F(RunnerInterrupted, CallsCarryOn) {
    EXPECT_EQ(RunAndWait(Sim({"sleep", "100", "exit", "4"}).c_str(), nullptr), 4);
    {
        Child c({"sleep", "50", "line", "late", "bytes", "200000"});
        EXPECT_EQ(Gets(c.pipe), "late\n");
        EXPECT_EQ(ReadBytes(c.pipe).size(), 200000u);
    }
    Duplex d({"serve-stubborn"});
    ASSERT_EQ(d.result, 0);
    std::string line(1000, 'l');
    line += '\n';
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(PipePuts(line.c_str(), d.pipe), (int)line.size());
        // The line is 1001 bytes, so a buffer of 2000 takes it in one piece, however often the
        // read is interrupted.
        ASSERT_EQ(Gets(d.pipe, 2000), line);
    }
    long long start = NowMs();
    WaitOrTerminate(d.process);
    // The half second must be measured in real time; counting sleeps that the alarms cut short
    // would kill the child too early.
    EXPECT_GE(NowMs() - start, 490);
    EXPECT_EQ(Gets(d.pipe), "(null)");
    EXPECT_TRUE(d.process->reaped);
}

// ---- every child is reaped ------------------------------------------------

// True once the process is a zombie or gone.
bool HasEndedOrGone(int pid) {
    // The file reads "pid (name) state ...". The name may contain brackets and blanks, so the last
    // closing bracket is searched for. For a process that is gone the text is empty and no bracket
    // is found.
    std::string stat = testenv::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

TEST(RunnerReaping, NoZombiesAfterAMixOfRuns) {
    std::vector<int> closedRunning;  // closed by us while still running
    EXPECT_EQ(RunAndWait(Sim({"exit", "1"}).c_str(), nullptr), 1);
    {
        Child all({"line", "one", "line", "two"});
        EXPECT_EQ(ReadLines(all.pipe).size(), 2u);
    }
    {
        // A version check: one line, then closed while the child still runs.
        Child version({"line", "tool version 1.0", "sleep", "100"});
        EXPECT_EQ(Gets(version.pipe, 80), "tool version 1.0\n");
        // The pid is noted while the record still exists; the closing at the end of this scope
        // gives it up.
        closedRunning.push_back(version.pipe->process->pid);
    }
    {
        // Closed while it writes: it ends by SIGPIPE later.
        Child spam({"spam"});
        EXPECT_EQ(Gets(spam.pipe).substr(0, 9), "spam line");
        closedRunning.push_back(spam.pipe->process->pid);
    }
    {
        Child unread({"sleep", "50", "line", "never read"});
        closedRunning.push_back(unread.pipe->process->pid);
    }
    {
        Duplex d({"serve"});
        PipePuts("quit\n", d.pipe);
    }
    {
        Duplex stubborn({"serve-stubborn"});
        // This child is killed by the Duplex destructor, whose wait may or may not collect it, so
        // it is watched with the others.
        closedRunning.push_back(stubborn.pipe->process->pid);
    }
    // Once the closed children have ended, a later call of the runner
    // collects them.
    long long start = NowMs();
    for (int pid : closedRunning)
        while (!HasEndedOrGone(pid) && NowMs() - start < 10000) usleep(2000);
    // This run is there for its side effect of collecting the ended children. Without it they
    // could still be zombies here.
    EXPECT_EQ(RunAndWait(Sim({}).c_str(), nullptr), 0);
    EXPECT_EQ(ZombieChildren(), std::vector<int>());
    // A zombie keeps its directory in /proc, so a missing one means that the child was really
    // collected.
    for (int pid : closedRunning) EXPECT_FALSE(testenv::Exists("/proc/" + std::to_string(pid))) << pid;
    PipeClose(nullptr);  // does nothing
}

TEST(RunnerReaping, CloseNeitherWaitsForNorEndsTheChild) {
    std::string file = testenv::MakeScratchDir("close") + "/done";
    ChildPipe* pipe = PipeOpen(Sim({"sleep", "2000", "to", file, "line", "finished"}).c_str(), "r", nullptr);
    ASSERT_NE(pipe, nullptr);
    int pid = pipe->process->pid;
    long long start = NowMs();
    PipeClose(pipe);
    // Had the close waited for the child, the child would be over by now.
    EXPECT_FALSE(HasEndedOrGone(pid)) << "PipeClose waited for the child";
    EXPECT_FALSE(testenv::Exists(file));
    // The child carries on after the close and finishes its script.
    while (!HasEndedOrGone(pid) && NowMs() - start < 30000) usleep(2000);
    EXPECT_EQ(testenv::ReadFile(file), "finished\n");
    EXPECT_EQ(RunAndWait(Sim({}).c_str(), nullptr), 0);
    EXPECT_EQ(ZombieChildren(), std::vector<int>());
}

// The state letter of a process ('Z' for a zombie), 0 when it is gone.
char ProcessState(int pid) {
    std::string stat = testenv::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // In "12 (sh) Z 1" the last bracket is at 6 and the state letter two places on, at 8.
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Keeps a child's end from its parent for a while, as the kernel does with
// a tool stuck in uninterruptible I/O (a hung drive): a tracer other than
// the parent learns of the tracee's end first, and until the tracer lets
// go the parent cannot collect the child, although it has been killed.
class EndHolder {
public:
    EndHolder(int child, int maxMs) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // With its own copy of the write end open, the helper would not notice the parent
            // closing the other one.
            close(release[1]);
            // PTRACE_SEIZE attaches without stopping the child, so it goes on running as before.
            char ok = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            // Until the test lets go, or at most maxMs. Exiting detaches:
            // the end of the child then reaches its parent.
            struct pollfd p = {release[0], POLLIN, 0};
            poll(&p, 1, maxMs);
            _exit(0);
        }
        // If the helper dies without an answer, the read below returns 0 instead of waiting
        // forever.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = 'n';
        if (m_pid > 0 && read(ready[0], &ok, 1) != 1) ok = 'n';
        close(ready[0]);
        m_holding = ok == 'y';
    }
    ~EndHolder() { Release(); }
    bool Holding() const { return m_holding; }
    // Closing the pipe wakes the helper, so it must come before the waitpid, which would otherwise
    // last until maxMs. The fields are reset so that the destructor may call this again after an
    // explicit release.
    void Release() {
        if (m_release >= 0) close(m_release);
        m_release = -1;
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    int m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

TEST(WaitOrTerminate, DoesNotWaitForAKilledChildThatCannotEnd) {
    ChildPipe* pipe = nullptr;
    ProcessHandle process = nullptr;
    ASSERT_EQ(PipeOpenDuplex(&pipe, &process, Sim({"serve-stubborn"}).c_str(), nullptr), 0);
    int pid = process->pid;
    {
        EndHolder holder(pid, 30000);
        if (!holder.Holding()) {
            WaitOrTerminate(process);
            PipeClose(pipe);
            GTEST_SKIP() << "this system lets no process trace another";
        }
        long long start = NowMs();
        WaitOrTerminate(process);
        long long took = NowMs() - start;
        EXPECT_GE(took, 490);
        // The holder keeps the end from us for half a minute.
        EXPECT_LT(took, 10000) << "waited for a child that could not be collected";
        EXPECT_FALSE(process->reaped);
        // It was killed all the same: it is dead, only not yet ours to collect.
        while (ProcessState(pid) != 'Z' && NowMs() - start < 20000) usleep(1000);
        EXPECT_EQ(ProcessState(pid), 'Z');
        PipeClose(pipe);
    }
    // Let go, its end reaches us, and the next start of the runner collects it.
    EXPECT_EQ(RunAndWait(Sim({}).c_str(), nullptr), 0);
    EXPECT_EQ(ZombieChildren(), std::vector<int>());
    EXPECT_EQ(ProcessState(pid), 0);
}

// ---- no descriptor stays open in the parent -------------------------------

std::vector<int> OwnFds() {
    std::vector<int> fds;
    DIR* d = opendir("/proc/self/fd");
    int own = dirfd(d);
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' && atoi(e->d_name) != own) fds.push_back(atoi(e->d_name));
    closedir(d);
    std::sort(fds.begin(), fds.end());
    return fds;
}

TEST(RunnerDescriptors, NoneStayOpenAfterAMixOfRuns) {
    std::vector<int> before = OwnFds();
    EXPECT_EQ(RunAndWait(Sim({"exit", "3"}).c_str(), nullptr), 3);
    {
        Child all({"line", "one", "line", "two"});
        EXPECT_EQ(ReadLines(all.pipe).size(), 2u);
    }
    {
        // Closed after one line while the child still runs.
        Child version({"line", "tool version 1.0", "sleep", "50"});
        EXPECT_EQ(Gets(version.pipe, 80), "tool version 1.0\n");
    }
    {
        Duplex d({"serve"});
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(PipePuts("ping\n", d.pipe), 5);
        EXPECT_EQ(Gets(d.pipe), "ping\n");
        PipePuts("quit\n", d.pipe);
    }
    {
        // Closed without a read or a write: the destructor must still give back both pipes.
        Duplex unread({"sleep", "20"});
        ASSERT_EQ(unread.result, 0);
    }
    // Compared after the scopes above have closed their records.
    EXPECT_EQ(OwnFds(), before);
}

}  // namespace
