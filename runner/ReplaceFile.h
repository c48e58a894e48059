// A host file replaced only by one that arrived whole: what comes is written
// into a new file beside the target, which is renamed over the target only
// when all of it came, so a failed copy leaves the old file as it was.
#pragma once

#include <string>

#include <sys/types.h>

// Whether target may be replaced, as opening it for writing would tell: 0
// when it does not exist yet or the user may write it, else the error number
// (EISDIR for a directory, the access test's error, EACCES for a file the
// user may not write). A file the user could not have written is left alone.
int MayReplace(const std::string& target);

// Makes the new file beside target (its name: prefix and six random
// characters, in target's directory), close-on-exec; its descriptor, with
// its name in tempPath, or -1 with errno.
int OpenBeside(const std::string& target, const char* prefix, std::string& tempPath);

// The mode the new file gets: that of the file it replaces, else createMode
// less the umask, as a file created there would.
mode_t ModeForReplacing(const std::string& target, mode_t createMode);
