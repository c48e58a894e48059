// The command texts tamsel hands to the runner, and a line reader that
// keeps NUL bytes.
#pragma once

#include <string>

struct ChildPipe;

// "flopkit" and the device as one word: a relative device path that begins
// with '-' gets "./" in front, so the tool never takes it for an option.
std::string FlopkitCommand(const std::string& device);
// The same followed by each value as one more word.
std::string FlopkitCommand(const std::string& device, const std::string& a);
std::string FlopkitCommand(const std::string& device, const std::string& a, const std::string& b);

// Reads up to size - 1 bytes, ending after a line feed, and gives their
// count (0 at the end of the output). Unlike PipeGets it counts the bytes,
// so NUL bytes in the output stay in the piece.
int PipeReadLine(ChildPipe* pipe, char* buffer, int size);
