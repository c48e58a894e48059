// The command texts tamsel hands to the runner, and the exit status of a
// child whose output has been read to its end.
#pragma once

#include <string>

struct ChildPipe;

// "flopkit" and the device as one word: a relative device path that begins
// with '-' gets "./" in front, so the tool never takes it for an option.
std::string FlopkitCommand(const std::string& device);
// The same followed by each value as one more word.
std::string FlopkitCommand(const std::string& device, const std::string& a);
std::string FlopkitCommand(const std::string& device, const std::string& a, const std::string& b);

// Waits for the child of a pipe whose output has ended and gives its exit
// code (-1 when it was killed or its status is unknown). The pipe stays
// open; PipeClose then finds the child collected.
int PipeExitStatus(ChildPipe* pipe);

// Waits until the pipe has output or the child ends, at most 1 ms.
void PipeWaitAMoment(ChildPipe* pipe);
// Reads up to size - 1 bytes, ending after a line feed, and gives their
// count (0 at the end of the output). Unlike PipeGets it counts the bytes,
// so NUL bytes in the output stay in the piece.
int PipeReadLine(ChildPipe* pipe, char* buffer, int size);
