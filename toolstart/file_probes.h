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

// Whether the new file open on `made` carries the extended attributes of the
// target open on `target`, an access control list and a security label
// among them, with the same values, once it has lost those the target
// lacks (such as entries a folder's default access control list gave it).
// False where a value cannot be read or an attribute not removed.
bool extended_attributes_match(int target, int made);

// The inode flags of the file open on `fd` that say how it is to be kept
// (no dump, no atime, synchronous writes, compression, ...), not how the
// file system happens to store it; 0 where the file system has none.
unsigned long kept_inode_flags(int fd);

// What the file system's extended inode attributes (FS_IOC_FSGETXATTR)
// say of how a file is to be kept: the flags a user sets, the extent size
// hints, the project (the key of project quotas). All zero where the file
// system has none.
struct KeptInodeAttributes {
  unsigned flags = 0;
  unsigned extent_size = 0;
  unsigned project = 0;
  unsigned cow_extent_size = 0;
  bool operator==(const KeptInodeAttributes& other) const;
  bool operator!=(const KeptInodeAttributes& other) const {
    return !(*this == other);
  }
};
KeptInodeAttributes kept_inode_attributes(int fd);

// The descriptor of ours that `path` names, followed link by link, as
// /dev/stdout, /dev/fd/N or /proc/self/fd/N do; -1 when it names none. Only
// a descriptor the process was started with counts, and only one open for
// writing: those the tools open themselves are closed on exec, and a path
// that names one open for reading only is opened anew, as a plain write
// opens it.
int inherited_descriptor_named_by(const std::string& path);

#endif  // TOOLSTART_FILE_PROBES_H_
