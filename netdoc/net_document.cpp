#include "netdoc/net_document.h"

#include <expat.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "netdoc/utf8.h"

namespace {

// The library builds the tree without recursion but frees it, also after a
// parse error inside its own load, with one level of recursion per level of
// nesting: a file of a few megabytes can nest deeply enough to overflow the
// stack. The written form indents each level further, so deep nesting also
// makes the reduced net grow with the square of the depth. No net document
// comes anywhere near this depth; libxml2 draws its line at the same place.
constexpr int kMaxNesting = 256;

struct NestingScan {
  XML_Parser parser;
  int depth = 0;
  bool too_deep = false;
};

void XMLCALL enter_element(void* data, const XML_Char*, const XML_Char**) {
  auto* scan = static_cast<NestingScan*>(data);
  if (++scan->depth > kMaxNesting) {
    scan->too_deep = true;
    XML_StopParser(scan->parser, XML_FALSE);
  }
}

void XMLCALL leave_element(void* data, const XML_Char*) {
  --static_cast<NestingScan*>(data)->depth;
}

// The library maps encodings the parser does not know byte by byte; for the
// structure of the document only the ASCII bytes of the markup count, so
// reading every byte as itself finds the same elements.
int XMLCALL any_byte_encoding(void*, const XML_Char*, XML_Encoding* info) {
  for (int byte = 0; byte < 256; ++byte) info->map[byte] = byte;
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// Reads the file at `path` into `bytes` while the parser measures how deeply
// its elements nest. Reading ends at the end of the file, at the first parse
// error (the bytes read hold it, so the library's load meets it in turn, and
// an endless source such as /dev/zero ends after its first bytes), or once
// the nesting passes kMaxNesting: then `too_deep_line` is the line where it
// did, else 0. Returns false when the file cannot be opened or read.
bool read_measuring_nesting(const std::string& path, std::string& bytes,
                            unsigned long& too_deep_line) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) return false;
  NestingScan scan{parser.get()};
  XML_SetUserData(parser.get(), &scan);
  XML_SetElementHandler(parser.get(), enter_element, leave_element);
  XML_SetUnknownEncodingHandler(parser.get(), any_byte_encoding, nullptr);

  // Opened here, by its bytes, so that a file name the locale cannot express
  // still reaches the file system unchanged.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[64 * 1024];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got == 0) {
      XML_Parse(parser.get(), buffer, 0, XML_TRUE);
      break;
    }
    bytes.append(buffer, got);
    if (XML_Parse(parser.get(), buffer, static_cast<int>(got), XML_FALSE) !=
        XML_STATUS_OK)
      break;
  }
  const bool read = !std::ferror(file);
  std::fclose(file);
  too_deep_line = scan.too_deep ? XML_GetCurrentLineNumber(parser.get()) : 0;
  return read;
}

}  // namespace

bool load_net_document(const std::string& path, wxXmlDocument& document) {
  std::string bytes;
  unsigned long too_deep_line = 0;
  if (!read_measuring_nesting(path, bytes, too_deep_line)) return false;
  if (too_deep_line != 0) {
    wxLogError(
        _("XML parsing error: '%s' at line %d"),
        wxString::Format("elements nested deeper than %d levels", kMaxNesting),
        static_cast<int>(too_deep_line));
    return false;
  }
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  return document.Load(stream, "UTF-8", 0) && document.GetRoot() != nullptr;
}

const wxXmlNode* find_list(const wxXmlNode& root, const char* list_name) {
  const wxString wanted(list_name);
  for (const wxXmlNode* child = root.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    if (child->GetName() == wanted) return child;
  }
  return nullptr;
}

static const wxXmlNode* skip_instructions(const wxXmlNode* node) {
  while (node != nullptr && node->GetType() == wxXML_PI_NODE)
    node = node->GetNext();
  return node;
}

const wxXmlNode* first_item(const wxXmlNode& list) {
  return skip_instructions(list.GetChildren());
}

const wxXmlNode* next_item(const wxXmlNode& item) {
  return skip_instructions(item.GetNext());
}

const wxXmlNode* first_item_of_list(const wxXmlNode& root,
                                    const char* list_name, const char* no_list,
                                    const char* no_items) {
  const wxXmlNode* list = find_list(root, list_name);
  if (list == nullptr) {
    std::cout << no_list;
    return nullptr;
  }
  const wxXmlNode* item = first_item(*list);
  if (item == nullptr) std::cout << no_items;
  return item;
}

const wxXmlNode* first_child_named(const wxXmlNode& parent, const char* name) {
  const wxString wanted(name);
  for (const wxXmlNode* child = parent.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wanted)
      return child;
  }
  return nullptr;
}

std::string text_content(const wxXmlNode& element) {
  for (const wxXmlNode* child = element.GetChildren(); child != nullptr;
       child = child->GetNext()) {
    if (child->GetType() == wxXML_TEXT_NODE ||
        child->GetType() == wxXML_CDATA_SECTION_NODE)
      return utf8_of(child->GetContent());
  }
  return std::string();
}

std::string name_of(const wxXmlNode& node) { return utf8_of(node.GetName()); }
