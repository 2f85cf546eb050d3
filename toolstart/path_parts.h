// Splitting a path into the folder that holds its last entry and that entry.
#ifndef TOOLSTART_PATH_PARTS_H_
#define TOOLSTART_PATH_PARTS_H_

#include <string>

// Sets `folder` to what precedes the last slash of `path` ("." where there
// is none, "/" where it is the first byte) and `name` to what follows it.
inline void split_path(const std::string& path, std::string& folder,
                       std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "."
           : slash == 0               ? "/"
                                      : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

#endif  // TOOLSTART_PATH_PARTS_H_
