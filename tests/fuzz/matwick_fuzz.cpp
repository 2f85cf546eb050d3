// matwick's work on arbitrary bytes: read the net and write both matrix
// files. Before, an input small enough for the library to read in one piece
// is loaded both with the library's own load and with load_document_tree,
// and the two must build the same tree, or fail with the same message.
#include <expat.h>
#include <strings.h>
#include <wx/strconv.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "matwick/write_incidence_matrices.h"
#include "netdoc/document_tree.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/netdoc/load_comparison.h"

namespace {

// What in a document makes the two loads differ on purpose.
struct Departures {
  bool internal_entity = false;   // expanded in text, the library drops it
  std::string foreign_encoding;   // declared, and unknown to the parser
  std::string declared_encoding;  // in the XML declaration, as written
};

void XMLCALL note_declaration(void* data, const XML_Char*,
                              const XML_Char* encoding, int) {
  if (encoding != nullptr)
    static_cast<Departures*>(data)->declared_encoding = encoding;
}

void XMLCALL note_entity(void* data, const XML_Char*, int parameter_entity,
                         const XML_Char* value, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  if (!parameter_entity && value != nullptr)
    static_cast<Departures*>(data)->internal_entity = true;
}

int XMLCALL note_encoding(void* data, const XML_Char* name,
                          XML_Encoding* info) {
  static_cast<Departures*>(data)->foreign_encoding = name;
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
  XML_SetXmlDeclHandler(parser.get(), note_declaration);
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

// The line that the byte at `index` stands on, lines ending as the parser
// ends them: at a line feed, a carriage return, or both in that order.
long line_at(const std::string& document, size_t index) {
  long line = 1;
  for (size_t i = 0; i < index; ++i)
    if (document[i] == '\n' || (document[i] == '\r' && document[i + 1] != '\n'))
      ++line;
  return line;
}

constexpr int kNoByte = -1;

// For an encoding the parser does not know, each byte converts on its own.
// A byte that does not convert, the tree builder refuses; the library reads
// it as whatever its converter left from the last byte it tried, so as the
// same character as some byte that does convert. For each byte: itself when
// it converts, else the byte the library reads it like, else kNoByte (the
// very first bytes tried, before anything converted, leave nothing known).
std::array<int, 256> library_readings(const std::string& encoding) {
  wxCSConv conv{wxString::FromUTF8(encoding)};
  std::array<int, 256> reading;
  std::array<long, 256> character;
  reading.fill(kNoByte);
  character.fill(-1);
  char byte[8] = {};  // zeros enough to end the input in any encoding
  wchar_t wide[10] = {};
  bool any_converted = false;
  for (int i = 1; i < 256; ++i) {
    byte[0] = static_cast<char>(i);
    if (conv.MB2WC(wide, byte, 2) != static_cast<size_t>(-1)) {
      any_converted = true;
      reading[i] = i;
      character[i] = static_cast<long>(wide[0]);
      continue;
    }
    if (!any_converted) continue;
    for (int same = 1; same < 256; ++same)
      if (reading[same] == same && character[same] == wide[0]) {
        reading[i] = same;
        break;
      }
  }
  return reading;
}

// The line of the first byte after the XML declaration that `encoding` does
// not define, and the same document with each such byte replaced by one that
// the library reads alike. No line when every byte is defined or the
// declaration does not end; an empty document when some byte has no
// stand-in.
struct UndefinedBytes {
  long first_line = 0;
  std::string stand_ins;
};

UndefinedBytes undefined_bytes(const std::string& document,
                               const std::string& encoding) {
  UndefinedBytes found;
  const std::string::size_type declaration_end = document.find("?>");
  if (document.compare(0, 5, "<?xml") != 0 ||
      declaration_end == std::string::npos)
    return found;
  const std::array<int, 256> reading = library_readings(encoding);
  std::string replaced = document;
  bool complete = true;
  for (size_t i = declaration_end + 2; i < document.size(); ++i) {
    const auto byte = static_cast<unsigned char>(document[i]);
    if (byte == 0 || reading[byte] == byte) continue;
    if (found.first_line == 0) found.first_line = line_at(document, i);
    if (reading[byte] == kNoByte)
      complete = false;
    else
      replaced[i] = static_cast<char>(reading[byte]);
  }
  if (found.first_line != 0 && complete) found.stand_ins = replaced;
  return found;
}

// A document with a byte its declared encoding does not define is refused by
// the tree builder at that byte at the latest; the library reads past it.
// Fails when the tree builder reads past it; otherwise tells whether that
// explains the whole difference: the library's load of the document is what
// the tree builder makes of it with the library's readings of those bytes.
bool only_undefined_bytes_differ(const std::string& document,
                                 const std::string& encoding,
                                 const LoadResult& library,
                                 const LoadResult& built) {
  const UndefinedBytes undefined = undefined_bytes(document, encoding);
  if (undefined.first_line == 0) return false;
  if (built.loaded || refusal_line(built) > undefined.first_line) {
    std::fprintf(stderr,
                 "read past a byte that '%s' does not define, on line %ld:\n"
                 "%s%s\n",
                 encoding.c_str(), undefined.first_line, built.tree.c_str(),
                 built.log.c_str());
    std::abort();
  }
  if (undefined.stand_ins.empty()) return true;
  const std::string path = fuzz_output_path(2);
  write_scratch_file(path, undefined.stand_ins.data(),
                     undefined.stand_ins.size());
  const LoadResult read_alike = load_with_tree_builder(path);
  std::remove(path.c_str());
  if (!(read_alike == library)) {
    std::fprintf(stderr,
                 "the library's load:\n%s%s\nload_document_tree, with each "
                 "byte '%s' does not define read as the library reads it:\n"
                 "%s%s\n",
                 library.tree.c_str(), library.log.c_str(), encoding.c_str(),
                 read_alike.tree.c_str(), read_alike.log.c_str());
    std::abort();
  }
  return true;
}

// How the parser spells the characters of a document: bytes, or UTF-16 code
// units in either order, which it recognises by a byte order mark or by a
// zero among the first two bytes.
enum class Spelling { kBytes, kLittleEndian, kBigEndian };

Spelling spelling_of(const std::string& document) {
  if (document.size() < 2) return Spelling::kBytes;
  const std::string start = document.substr(0, 2);
  if (start == "\xFF\xFE") return Spelling::kLittleEndian;
  if (start == "\xFE\xFF" || start[0] == '\0') return Spelling::kBigEndian;
  if (start[1] == '\0') return Spelling::kLittleEndian;
  return Spelling::kBytes;
}

// The parser reads a document in ISO-8859-1, and one in UTF-16 below U+0100,
// through a table that takes the feminine and masculine ordinal indicators
// and the micro sign for letters of a name, as no edition of XML does; in
// UTF-8 it refuses them there. Replaced by the copyright sign, which is no
// letter in any table, in text as in names, they make the library refuse
// such a name where a UTF-8 document is refused. Empty for a document in
// any other encoding, or without them.
std::string with_latin1_letters_replaced(const std::string& document,
                                         const std::string& declared) {
  static const char kLetters[] = "\xAA\xB5\xBA";
  const char kCopyright = '\xA9';
  const Spelling spelling = spelling_of(document);
  std::string replaced = document;
  bool any = false;
  const auto replace = [&](char& c) {
    if (c == '\0' || std::strchr(kLetters, c) == nullptr) return;
    c = kCopyright;
    any = true;
  };
  if (spelling == Spelling::kBytes) {
    if (strcasecmp(declared.c_str(), "ISO-8859-1") != 0) return "";
    for (char& c : replaced) replace(c);
  } else {
    const size_t low = spelling == Spelling::kLittleEndian ? 0 : 1;
    for (size_t i = 0; i + 1 < replaced.size(); i += 2)
      if (replaced[i + 1 - low] == '\0') replace(replaced[i + low]);
  }
  return any ? replaced : "";
}

// What the parser makes of a document with no help for encodings it does
// not know, as load_document_tree would log it.
LoadResult refused_by_the_parser_alone(const uint8_t* data, size_t size) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), XML_ParserFree);
  if (XML_Parse(parser.get(), reinterpret_cast<const char*>(data),
                static_cast<int>(size), XML_TRUE) == XML_STATUS_OK)
    return {true, "", ""};
  return {false, "",
          std::string("Error: XML parsing error: '") +
              XML_ErrorString(XML_GetErrorCode(parser.get())) + "' at line " +
              std::to_string(XML_GetCurrentLineNumber(parser.get())) + "\n"};
}

[[noreturn]] void report(const char* what, const LoadResult& expected,
                         const LoadResult& built) {
  std::fprintf(stderr, "%s:\n%s%s\nload_document_tree:\n%s%s\n", what,
               expected.tree.c_str(), expected.log.c_str(), built.tree.c_str(),
               built.log.c_str());
  std::abort();
}

void compare_loads(const uint8_t* data, size_t size, const std::string& path) {
  const Departures departures = departures_of(data, size);
  if (departures.internal_entity) return;
  const LoadResult built = load_with_tree_builder(path);
  // The library's table of single bytes cannot describe such an encoding,
  // and reads past its buffer trying: the document is refused as the parser
  // refuses an encoding it does not know, where the declaration names it.
  if (!departures.foreign_encoding.empty() &&
      encoding_wider_than_a_byte(departures.foreign_encoding)) {
    const LoadResult unknown = refused_by_the_parser_alone(data, size);
    if (!(built == unknown))
      report("an encoding wider than a byte is unknown", unknown, built);
    return;
  }
  const std::string document(reinterpret_cast<const char*>(data), size);
  const LoadResult library = load_with_library(document);
  // A document that the library refuses for some other fault in the same
  // tag, or later, may be refused for either.
  const std::string replaced =
      with_latin1_letters_replaced(document, departures.declared_encoding);
  if (!replaced.empty()) {
    const LoadResult as_in_utf8 = load_with_library(replaced);
    if (!as_in_utf8.loaded && built == as_in_utf8) return;
    if (!as_in_utf8.loaded && library.loaded)
      report(
          "a name with a letter that only ISO-8859-1 and UTF-16 take, "
          "refused as in UTF-8",
          as_in_utf8, built);
  }
  if (library == built) return;
  if (!departures.foreign_encoding.empty() &&
      only_undefined_bytes_differ(document, departures.foreign_encoding,
                                  library, built))
    return;
  report("the library's load", library, built);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  if (size < 1024) compare_loads(data, size, input);
  write_incidence_matrices(input, fuzz_output_path(0), fuzz_output_path(1));
  remove_fuzz_outputs();
  return 0;
}
