#include "toolstart/file_probes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolstart/path_parts.h"

bool is_same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Once the folder is open, no change to the path that led to it moves what
// is done in it.
int folder_of_open_file(int fd, const struct stat& opened, std::string& name) {
  std::string place(PATH_MAX, '\0');
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(self.c_str(), &place[0], place.size());
  if (size <= 0 || static_cast<size_t>(size) >= place.size()) return -1;
  place.resize(size);
  std::string folder_path;
  split_path(place, folder_path, name);
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat there;
  if (name.empty() ||
      ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(there.st_mode) || !is_same_file(there, opened)) {
    ::close(folder);
    return -1;
  }
  return folder;
}

// statx reads the flags off a folder we may search but not read, which the
// ioctl could not open.
bool folder_keeps_its_names(int folder) {
  struct statx info;
  if (::statx(folder, "", AT_EMPTY_PATH, 0, &info) != 0) return false;
  const unsigned long long kKeeping = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  return (info.stx_attributes & info.stx_attributes_mask & kKeeping) != 0;
}

namespace {

// The names of the extended attributes of the file open on `fd`; false when
// the system will not list them.
bool attribute_names(int fd, std::vector<std::string>& names) {
  names.clear();
  std::string list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them
    list.assign(size, '\0');
    const ssize_t listed = ::flistxattr(fd, &list[0], list.size());
    if (listed >= 0) {
      list.resize(listed);
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  for (size_t start = 0; start < list.size();) {
    names.emplace_back(list.c_str() + start);
    start += names.back().size() + 1;
  }
  return true;
}

// The value of the attribute `name` of the file open on `fd`; false when it
// cannot be read (ENODATA where the file has none).
bool attribute_value(int fd, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(size, '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), &value[0], value.size());
    if (got >= 0) {
      value.resize(got);
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool extended_attributes_match(int target, int made) {
  std::vector<std::string> target_names, made_names;
  if (!attribute_names(target, target_names) ||
      !attribute_names(made, made_names))
    return false;
  for (const std::string& name : made_names) {
    if (std::find(target_names.begin(), target_names.end(), name) ==
            target_names.end() &&
        ::fremovexattr(made, name.c_str()) != 0)
      return false;
  }
  std::string wanted, got;
  for (const std::string& name : target_names) {
    if (!attribute_value(target, name, wanted) ||
        !attribute_value(made, name, got) || got != wanted)
      return false;
  }
  return true;
}

unsigned long kept_inode_flags(int fd) {
  // Those a user sets with chattr; extents, inline data, verity and the
  // like come with how or where the file was made.
  constexpr unsigned long kKept =
      FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_IMMUTABLE_FL |
      FS_APPEND_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOMP_FL |
      FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_DIRSYNC_FL | FS_TOPDIR_FL |
      FS_NOCOW_FL | FS_DAX_FL | FS_PROJINHERIT_FL;
  int flags = 0;  // the kernel reads and writes an int, whatever the macro says
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return static_cast<unsigned int>(flags) & kKept;
}

bool KeptInodeAttributes::operator==(const KeptInodeAttributes& other) const {
  return flags == other.flags && extent_size == other.extent_size &&
         project == other.project && cow_extent_size == other.cow_extent_size;
}

KeptInodeAttributes kept_inode_attributes(int fd) {
  // Whether extents were preallocated, and whether attributes exist, tell
  // how the file came to be stored, not how it is to be kept.
  constexpr unsigned kNotKept = FS_XFLAG_PREALLOC | FS_XFLAG_HASATTR;
  struct fsxattr got {};
  KeptInodeAttributes kept;
  if (::ioctl(fd, FS_IOC_FSGETXATTR, &got) != 0) return kept;
  kept.flags = got.fsx_xflags & ~kNotKept;
  kept.extent_size = got.fsx_extsize;
  kept.project = got.fsx_projid;
  kept.cow_extent_size = got.fsx_cowextsize;
  return kept;
}

namespace {

// The number that `name` spells as the kernel spells descriptors in
// /proc/self/fd: decimal, without sign or leading zero; -1 otherwise.
int descriptor_number(const std::string& name) {
  if (name.empty() || name.size() > 9 || (name[0] == '0' && name.size() > 1))
    return -1;
  int number = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Whether `folder` is this process's folder of descriptors, however the
// path spells it (/dev/fd, /proc/self/fd, /proc/<pid>/fd).
bool is_own_descriptor_folder(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return false;
  const bool own =
      std::string(resolved) == "/proc/" + std::to_string(::getpid()) + "/fd";
  std::free(resolved);
  return own;
}

}  // namespace

// The links of /proc/self/fd are not followed: their targets name the file
// behind a descriptor, which a plain open would open anew, away from the
// stream that the descriptor is.
int inherited_descriptor_named_by(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel follows them
  std::string at = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    std::string folder, name;
    split_path(at, folder, name);
    const int fd = descriptor_number(name);
    if (fd >= 0 && is_own_descriptor_folder(folder)) {
      const int flags = ::fcntl(fd, F_GETFD);
      const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
      return flags >= 0 && (flags & FD_CLOEXEC) == 0 && access != O_RDONLY ? fd
                                                                           : -1;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(at.c_str(), &target[0], target.size());
    if (size <= 0 || static_cast<size_t>(size) >= target.size()) return -1;
    target.resize(size);
    at = target[0] == '/' ? target : folder + "/" + target;
  }
  return -1;
}
