/*
 * Gives a fuzz target one scratch directory per process, with a fixed input file and numbered
 * outputs. LLVMFuzzerInitialize must run first, as the paths build on the directory it creates;
 * each run then writes the input and removes the outputs, and an exit handler clears the rest.
 */
#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <iostream>

namespace {

std::string& scratch_directory() {
  static std::string directory;
  return directory;
}

constexpr int kMaxOutputs = 4;

// The files go first because rmdir removes only an empty directory.
void remove_scratch_directory() {
  remove_fuzz_outputs();
  std::remove((scratch_directory() + "/input.xml").c_str());
  ::rmdir(scratch_directory().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!wxInitialize()) std::abort();
  wxLog::EnableLogging(false);
  std::cout.rdbuf(nullptr);

  const char* temporary = std::getenv("TMPDIR");
  std::string directory =
      temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  directory += "/petri_fuzz.XXXXXX";
  if (::mkdtemp(&directory[0]) == nullptr) std::abort();
  // This call constructs the static string before the handler is registered, so at exit the
  // handler runs before the string is destroyed.
  scratch_directory() = directory;
  std::atexit(remove_scratch_directory);
  return 0;
}

void write_scratch_file(const std::string& path, const void* data,
                        size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  // An empty input skips fwrite, as `data` may then be null; the file is still truncated.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

const std::string& write_fuzz_input(const uint8_t* data, size_t size) {
  static const std::string path = scratch_directory() + "/input.xml";
  write_scratch_file(path, data, size);
  return path;
}

std::string fuzz_output_path(int index) {
  if (index < 0 || index >= kMaxOutputs) std::abort();
  return scratch_directory() + "/output" + std::to_string(index);
}

void remove_fuzz_outputs() {
  for (int index = 0; index < kMaxOutputs; ++index)
    std::remove(fuzz_output_path(index).c_str());
  DIR* directory = ::opendir(scratch_directory().c_str());
  if (directory == nullptr) std::abort();
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    // The input stays for the next run to overwrite; another name means that the code under test
    // left a file behind.
    if (name != "." && name != ".." && name != "input.xml") {
      std::fprintf(stderr, "stray file left behind: %s\n", name.c_str());
      std::abort();
    }
  }
  ::closedir(directory);
}
