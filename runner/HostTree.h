// Host directory trees as a whole: their removal, and a walk through them.
#pragma once

#include <string>

#include <sys/stat.h>

// How far a removal reaches.
enum TreeReach {
    TREE_CROSSES_MOUNTS,
    // Nothing on another file system than the tree's top is entered or
    // removed: a mount point inside stays, and what is mounted on it.
    TREE_ONE_FILE_SYSTEM
};

// Removes the host directory path with everything in it. A link is removed
// itself, never followed, also when path is one; an entry whose status
// cannot be read is left. 0 when path was removed or cannot be opened as a
// directory, -1 when it cannot be removed.
int RemoveHostTree(const char* path, TreeReach reach);

// What a walk passes over as met before. Directories are followed through
// links, and a link may lead back into the tree: each walk ends all the same.
enum TreeRevisit {
    // A directory being walked met again below itself: a link loop.
    TREE_LOOPS,
    // Any directory this walk has walked before, wherever it is met again.
    TREE_ANY_WALKED
};

// What a walk does with what it meets; a step not overridden lets it go on.
class HostTreeVisitor {
public:
    virtual ~HostTreeVisitor() {}
    // Asked before each entry: true ends the whole walk.
    virtual bool Stopped() { return false; }
    // A directory that cannot be opened, an entry whose status cannot be
    // read, or a directory met before (ELOOP): not walked.
    virtual void PassedOver(const std::string&, int) {}
    // A directory opened, before its entries; false leaves them out.
    virtual bool Entered(const std::string&) { return true; }
    // Anything but a directory, with the status stat gave through links.
    virtual void Entry(const std::string& path, const struct stat& st) = 0;
};

// Walks the host directory dir depth first: the entries of each directory in
// the order readdir gives them ("." and ".." left out), a subdirectory walked
// where it is met. Paths are dir, "/" and the names below it.
void WalkHostTree(const std::string& dir, TreeRevisit revisit, HostTreeVisitor& visitor);
