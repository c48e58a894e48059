/*
 * Builds command texts one quoted word at a time, each longer form extending the shorter one, and
 * reads lines from a pipe byte by byte.
 */
#include "ToolCommand.h"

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

// A negative PipeRead means waiting and trying again, so the call blocks until a line feed, a full
// buffer or the end. No terminating NUL is added.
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
