// What the writer asks of a file or a folder before it puts a new file in a
// file's place: whether the place can be found again, whether the folder
// takes new names, and what the file has that a new file would not.
#ifndef TOOLSTART_FILE_PROBES_H_
#define TOOLSTART_FILE_PROBES_H_

#include <sys/stat.h>

#include <string>

// Whether `a` and `b` describe one file.
bool is_same_file(const struct stat& a, const struct stat& b);

// Opens the folder in which the file open on `fd`, described by `opened`,
// stands as the kernel reached it, and sets `name` to the file's name there.
// Returns the folder's descriptor (O_PATH), or -1 when the file cannot be
// found there now, as when it was removed since it was opened, or when the
// system does not tell (no /proc).
int folder_of_open_file(int fd, const struct stat& opened, std::string& name);

// Whether the folder open on `folder` refuses to let a name be removed or
// replaced: flagged append-only or immutable. A new file made there could
// never be removed again.
bool folder_keeps_its_names(int folder);

// Whether the file open on `fd` has extended attributes, an access control
// list among them. A security label does not count: where the system sets
// them every file has one, and it gives a new file its own.
bool has_extended_attributes(int fd);

// The inode flags of the file open on `fd` that say how it is to be kept
// (no dump, no atime, synchronous writes, compression, ...), not how the
// file system happens to store it; 0 where the file system has none.
unsigned long kept_inode_flags(int fd);

#endif  // TOOLSTART_FILE_PROBES_H_
