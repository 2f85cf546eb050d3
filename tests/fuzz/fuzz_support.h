// The frame that every fuzz target shares: the fuzzer's bytes reach a tool's
// work as a file, the way the programs get their input, and its outputs go to
// scratch files that are removed after each run.
#ifndef TESTS_FUZZ_FUZZ_SUPPORT_H_
#define TESTS_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Every target linked with this file gets its LLVMFuzzerInitialize from it:
// the library is started once for the whole fuzzing process, and what the
// tools print is silenced (their messages on standard output and the
// library's reports on standard error would only slow the fuzzer down).

// Writes `size` bytes at `data` to the input file and returns its path.
const std::string& write_fuzz_input(const uint8_t* data, size_t size);

// Writes `size` bytes at `data` to `path`; aborts when that fails.
void write_scratch_file(const std::string& path, const void* data,
                        size_t size);

// Scratch output paths in the same private directory; `index` tells several
// outputs of one run apart. Nothing exists there before a run.
std::string fuzz_output_path(int index);

// Removes every scratch output that the last run left. Aborts when the run
// left any other file beside them: a tool must not strew temporary files.
void remove_fuzz_outputs();

#endif  // TESTS_FUZZ_FUZZ_SUPPORT_H_
