// matwick's work on arbitrary bytes: read the net and write both matrix
// files. Before, an input small enough for the library to read in one piece
// is loaded both with the library's own load and with load_document_tree,
// and the two must build the same tree, or fail with the same message.
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "matwick/write_incidence_matrices.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/netdoc/load_comparison.h"

namespace {

// What in a document makes the two loads differ on purpose.
struct Departures {
  bool internal_entity = false;   // expanded in text, the library drops it
  bool foreign_encoding = false;  // bytes it does not define are refused
};

void XMLCALL note_entity(void* data, const XML_Char*, int parameter_entity,
                         const XML_Char* value, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  if (!parameter_entity && value != nullptr)
    static_cast<Departures*>(data)->internal_entity = true;
}

int XMLCALL note_encoding(void* data, const XML_Char*, XML_Encoding* info) {
  static_cast<Departures*>(data)->foreign_encoding = true;
  for (int byte = 0; byte < 256; ++byte) info->map[byte] = byte;
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

Departures departures_of(const uint8_t* data, size_t size) {
  Departures departures;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), XML_ParserFree);
  XML_SetUserData(parser.get(), &departures);
  XML_SetEntityDeclHandler(parser.get(), note_entity);
  XML_SetUnknownEncodingHandler(parser.get(), note_encoding, &departures);
  XML_Parse(parser.get(), reinterpret_cast<const char*>(data),
            static_cast<int>(size), XML_TRUE);
  return departures;
}

// Both loads log a parse error last as "... at line N"; 0 when a load logged
// none.
long refusal_line(const LoadResult& result) {
  static const char kAt[] = " at line ";
  const std::string::size_type at = result.log.rfind(kAt);
  if (at == std::string::npos) return 0;
  return std::strtol(result.log.c_str() + at + sizeof kAt - 1, nullptr, 10);
}

// The tree builder stops at the first byte that a foreign encoding does not
// define; the library reads past it, into a tree or to a later error of its
// own. A refusal at or before the library's is that difference and no other.
bool only_foreign_byte_refused(const LoadResult& library,
                               const LoadResult& built) {
  if (built.loaded) return false;
  if (library.loaded) return true;
  const long line = refusal_line(built);
  return line > 0 && line <= refusal_line(library);
}

void compare_loads(const uint8_t* data, size_t size, const std::string& path) {
  const Departures departures = departures_of(data, size);
  if (departures.internal_entity) return;
  const LoadResult library =
      load_with_library(std::string(reinterpret_cast<const char*>(data), size));
  const LoadResult built = load_with_tree_builder(path);
  if (departures.foreign_encoding && only_foreign_byte_refused(library, built))
    return;
  if (!(library == built)) {
    std::fprintf(stderr,
                 "the library's load:\n%s%s\nload_document_tree:\n%s%s\n",
                 library.tree.c_str(), library.log.c_str(), built.tree.c_str(),
                 built.log.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  if (size < 1024) compare_loads(data, size, input);
  write_incidence_matrices(input, fuzz_output_path(0), fuzz_output_path(1));
  remove_fuzz_outputs();
  return 0;
}
