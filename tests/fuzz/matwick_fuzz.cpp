// matwick's work on arbitrary bytes: read the net and write both matrix files.
#include "matwick/write_incidence_matrices.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  write_incidence_matrices(input, fuzz_output_path(0), fuzz_output_path(1));
  remove_fuzz_outputs();
  return 0;
}
