// Scratch files for unit tests.
#ifndef TESTS_SCRATCH_PATH_H_
#define TESTS_SCRATCH_PATH_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

// Returns a path under the test temporary directory that no other test
// process uses: CTest runs every test in a process of its own, in parallel.
inline std::string scratch_path(const std::string& stem) {
  return ::testing::TempDir() + stem + "_" + std::to_string(::getpid()) +
         ".xml";
}

// Writes `bytes` to the scratch file named after `stem` and returns its path.
inline std::string scratch_file_with(const std::string& stem,
                                     const std::string& bytes) {
  const std::string path = scratch_path(stem);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path;
}

#endif  // TESTS_SCRATCH_PATH_H_
