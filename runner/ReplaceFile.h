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

// Where another process (a tool told a path) writes what is to replace
// target: a name in a directory of our own, mode 0700, made beside target
// (prefix and six random characters), so nobody else can put a file or a
// link where the tool opens it. One slot serves the files of one directory
// one after the other (making a directory costs more than a small file's
// copy); the directory goes with the object, or when a file of another
// directory comes.
class WriteSlot {
public:
    WriteSlot() = default;
    ~WriteSlot() { Drop(); }
    WriteSlot(const WriteSlot&) = delete;
    WriteSlot& operator=(const WriteSlot&) = delete;

    // Readies the slot for target: the directory made (or the one already
    // made beside target kept, emptied); 0, else the error number (no slot).
    int Make(const std::string& target, const char* prefix);
    // The path the other process is to write; empty until made.
    const std::string& Path() const { return m_file; }
    // When a regular file arrived there, it gets ModeForReplacing(target,
    // createMode) and replaces target: 0. ENOENT when nothing arrived, else
    // the error number; target is then as it was. Nothing stays in the slot.
    int ReplaceTarget(const std::string& target, mode_t createMode);
    // Removes what is there and the directory; target is not touched.
    void Drop();

private:
    std::string m_parent;  // the directory the slot was made in
    std::string m_dir;
    std::string m_file;
};
