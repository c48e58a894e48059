// Child processes on pipes: start a tool, read its output by polling, feed an
// interactive tool with command lines, run a command to completion.
#pragma once

#include <cstdio>

#include <sys/types.h>

// One started child. Shared between a ChildPipe (which owns it) and a caller
// that keeps a copy to wait on it; once reaped, the status is kept so the pid
// is never signalled or waited for again (it may belong to someone else).
struct ChildProcess {
    pid_t pid;
    int reaped;  // 1 once waitpid() has collected it
    int status;  // the wait status, valid when reaped
};

// Our counterpart of a process handle. The copy that PipeOpenDuplex hands
// out is valid until PipeClose of its record.
typedef ChildProcess* ProcessHandle;

// The record of one started child. Descriptors are -1 when not set.
struct ChildPipe {
    int outRead;    // parent reads the child's standard output here
    int outWrite;   // the child's standard output; kept open by the parent
    int inWrite;    // parent writes the child's standard input here; -1 for PipeOpen
    int inRead;     // the child's standard input; -1 for PipeOpen
    int nullErr;    // the null device, the child's standard error
    ProcessHandle process;
    int atEnd;      // 1 once a reader has seen the end of the output

    // Becomes readable when the child ends (a pidfd), so a waiting reader
    // wakes at once for output or the end; -1 when the system has none.
    int endFd;

    // Read-ahead: bytes taken from the pipe but not yet handed to a reader.
    char ahead[65536];
    int aheadPos;
    int aheadLen;
};

// When err is given: NULL when ok is nonzero, else a new text (free() it)
// describing errno.
void ReportWinError(int ok, char** err);

// mode is "r", the only one: any other gives NULL (EINVAL), nothing started.
ChildPipe* PipeOpen(const char* command, const char* mode, char** err);
int PipeOpenDuplex(ChildPipe** pipe, ProcessHandle* process, const char* command, char** err);
// The exit code; 128 + the signal number for a child killed by a signal.
int RunAndWait(const char* command, char** err);

int PipeRead(ChildPipe* pipe, char* buffer, int max);
char* PipeGets(char* buffer, int size, ChildPipe* pipe);
int PipeReadFully(char* buffer, int size, int count, ChildPipe* pipe);
// Copies the child's output to its end into out, read in blocks of 512
// bytes and written through a 64 KB stream buffer (out must not have been
// used yet); 0, or the error number of the first write that failed (a full
// disk is an error, not a short copy), after which nothing more is read.
int PipeCopyToFile(ChildPipe* pipe, FILE* out);
// Room in the pipe for a whole floppy file where the system allows it (else
// the most an ordinary user may have): the child writes on instead of
// waiting for each 64 KB to be taken. Without it a copy is only slower.
void PipeWiden(ChildPipe* pipe);
// Waits at most 1 ms for output or the child's end, for a reader that
// polls with PipeRead (which never waits).
void PipeWaitAMoment(ChildPipe* pipe);
// How the child of a pipe whose output has been read to its end ended (it
// is waited for when not yet collected): its exit code, 128 + the signal
// number for one killed by a signal (as RunAndWait), -1 when that cannot be
// known. The record stays open.
int PipeExitStatus(ChildPipe* pipe);
int PipeWrite(const char* buffer, int size, int count, ChildPipe* pipe);
int PipePuts(const char* text, ChildPipe* pipe);

// Waits at most 500 ms, then ends the child with SIGKILL. A killed child is
// collected here when it has ended within 100 ms more; one that has not
// (stuck in the kernel on a hung drive) is not waited for: PipeClose hands
// it on to the later collection, like any child still running.
void WaitOrTerminate(ProcessHandle process);
// Programs call this at start-up, before any child is started: a SIGCHLD
// that whoever started us ignored survives exec, and with it the system
// reaps our children itself, so no exit status could ever be read.
void RestoreChildSignal();

// Closes the record; a child still running is collected later (at a later
// start or close, or at exit), never signalled.
void PipeClose(ChildPipe* pipe);
