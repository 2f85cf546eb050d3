#include "toolstart/file_probes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>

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

bool has_extended_attributes(int fd) {
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return false;
  std::string names(size, '\0');
  const ssize_t listed = ::flistxattr(fd, &names[0], names.size());
  if (listed < 0) return true;  // it grew meanwhile
  names.resize(listed);
  for (size_t start = 0; start < names.size();) {
    const size_t end = names.find('\0', start);
    if (names.compare(start, end - start, "security.selinux") != 0) return true;
    start = end == std::string::npos ? end : end + 1;
  }
  return false;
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
