// Temporary names and the size of a floppy device or image.
#pragma once

// A fresh name "KORVEL.<pid>.<counter>.TMP" in this process's private
// temporary directory, written into buffer (or a static buffer when NULL).
// NULL when no temporary directory can be had, or when the name would be
// longer than 258 characters (callers' places hold 259). The directory is
// made once, mode 0700, and removed with its contents at normal exit.
char* MakeTempName(char* buffer);

// The medium's size in 512-byte sectors, 0 when it cannot be told.
int MediumSectors(const char* path);
