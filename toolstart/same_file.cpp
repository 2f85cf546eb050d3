#include "toolstart/same_file.h"

#include <sys/stat.h>

#include <cstdlib>

#include "toolstart/path_parts.h"

namespace {

// The folder of `path` with every link and dot resolved, and the name in it;
// false when the folder cannot be resolved.
bool resolve_folder(const std::string& path, std::string& folder,
                    std::string& name) {
  std::string given;
  split_path(path, given, name);
  char* resolved = ::realpath(given.c_str(), nullptr);
  if (resolved == nullptr) return false;
  folder = resolved;
  std::free(resolved);
  return true;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat info_a, info_b;
  const bool a_exists = ::stat(a.c_str(), &info_a) == 0;
  const bool b_exists = ::stat(b.c_str(), &info_b) == 0;
  if (a_exists && b_exists)
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  if (a_exists != b_exists) return false;
  // Neither exists yet: both will be made under their own name, so they are
  // one file when they name the same entry of the same folder.
  std::string folder_a, name_a, folder_b, name_b;
  if (resolve_folder(a, folder_a, name_a) &&
      resolve_folder(b, folder_b, name_b))
    return folder_a == folder_b && name_a == name_b;
  return a == b;
}
