#include "netdoc/document_tree.h"

// The parser's guard against entities that expand a document many times
// over is declared only for a parser built with DTD support, which the
// system's parser is.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr int kUncountedAggregatesLevel = 4;

// The first read is small, so that a source that is not XML at all (an
// endless device, say) ends after its first bytes; every later read is as
// large as all those before it. The parser parses a token that a read cuts
// again from its start at the next read, so reads of a fixed size would make
// a long token (one attribute value of megabytes) cost the square of its
// length; doubling reads parse each byte a bounded number of times. The
// parser takes a length of type int, hence the largest read.
constexpr size_t kFirstRead = 64 * 1024;
constexpr size_t kLargestRead = 256 * 1024 * 1024;

wxString from_utf8(const XML_Char* text) {
  return text == nullptr ? wxString() : wxString::FromUTF8Unchecked(text);
}

wxString from_utf8(const XML_Char* text, size_t length) {
  return wxString::FromUTF8Unchecked(text, length);
}

bool white_only(const XML_Char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// The parser reads names in ISO-8859-1, and in UTF-16 below U+0100, through a
// table of Latin-1 letters that takes three characters for letters of a name
// though no edition of XML does and the parser itself refuses them in UTF-8
// (and in the tables of encodings it does not know): the feminine and
// masculine ordinal indicators and the micro sign. Every other character is
// a letter of a name in all encodings alike, or in none. A name that holds
// one of them would make a document written in UTF-8 unreadable.
constexpr unsigned kLettersOnlyInLatin1[] = {0xAA, 0xB5, 0xBA};

bool letter_only_in_latin1(unsigned code_point) {
  return std::find(std::begin(kLettersOnlyInLatin1),
                   std::end(kLettersOnlyInLatin1),
                   code_point) != std::end(kLettersOnlyInLatin1);
}

// `name` in UTF-8, as the parser hands it over: all three are spelled with
// the lead byte 0xC2.
bool holds_letter_only_in_latin1(const char* name, size_t length) {
  for (size_t i = 0; i + 1 < length; ++i)
    if (static_cast<unsigned char>(name[i]) == 0xC2 &&
        letter_only_in_latin1(static_cast<unsigned char>(name[i + 1])))
      return true;
  return false;
}

bool holds_letter_only_in_latin1(const char* name) {
  return holds_letter_only_in_latin1(name, std::strlen(name));
}

// The library's table for an encoding that the parser does not know: each
// byte is converted on its own by the library's converter. A byte that does
// not convert is marked invalid (the library meant to, but then overwrote the
// mark with whatever the previous byte had converted to).
//
// The converter reads up to a NUL of the encoding's own width, found at a
// whole character's distance from the start: in a four-byte encoding the
// byte and three zeros make the first character and four more zeros the
// NUL. The library hands it a single zero and lets it read on past its
// buffer; the zeros here end the input in any encoding inside the buffer.
//
// A table of single bytes describes only an encoding whose characters are
// one byte each; read through one, a document of two- or four-byte
// characters would be taken for one character a byte. Such an encoding is
// unknown to the parser, as it is.
int XMLCALL unknown_encoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (encoding_wider_than_a_byte(name)) return XML_STATUS_ERROR;
  wxCSConv conv{wxString(name)};
  char byte[8] = {};
  wchar_t wide[10];
  info->map[0] = 0;
  for (int i = 1; i < 256; ++i) {
    byte[0] = static_cast<char>(i);
    info->map[i] = conv.MB2WC(wide, byte, 2) == static_cast<size_t>(-1)
                       ? -1
                       : static_cast<int>(wide[0]);
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// How the file spells its characters, as far as telling ASCII characters
// ("&", quotes, line breaks) from others goes: one byte for each, or two
// bytes in either order (UTF-16). The parser recognises UTF-16 by a byte
// order mark, or by a zero among the first two bytes, which no other
// document can start with: first for big-endian, second for little-endian.
enum class CodeUnits { kBytes, kLittleEndianPairs, kBigEndianPairs };

CodeUnits code_units_of(const char* start, size_t length) {
  if (length < 2) return CodeUnits::kBytes;
  const auto first = static_cast<unsigned char>(start[0]);
  const auto second = static_cast<unsigned char>(start[1]);
  if (first == 0xFF && second == 0xFE) return CodeUnits::kLittleEndianPairs;
  if (first == 0xFE && second == 0xFF) return CodeUnits::kBigEndianPairs;
  if (first == 0) return CodeUnits::kBigEndianPairs;
  if (second == 0) return CodeUnits::kLittleEndianPairs;
  return CodeUnits::kBytes;
}

// Builds the tree from the parser's events. The library appends every
// attribute and every piece of a text by walking or copying what is there
// already; here attributes and children are linked at a tail and a text is
// gathered in one string and stored once, when the markup after it begins.
class TreeBuilder {
 public:
  explicit TreeBuilder(XML_Parser parser)
      : parser_(parser),
        document_node_(new wxXmlNode(wxXML_DOCUMENT_NODE, wxEmptyString)),
        parent_(document_node_.get()) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, start_element, end_element);
    XML_SetCharacterDataHandler(parser, characters);
    XML_SetCdataSectionHandler(parser, start_cdata, end_cdata);
    XML_SetCommentHandler(parser, comment);
    XML_SetProcessingInstructionHandler(parser, instruction);
    // The default handler that leaves references to internal entities in
    // text to be expanded; a plain one would be handed them instead. It is
    // also handed every token of the document type declaration that no
    // other handler takes, each at its own line; the handler of the
    // declaration itself is set once its name is next (see unhandled).
    XML_SetDefaultHandlerExpand(parser, unhandled);
    XML_SetUnknownEncodingHandler(parser, unknown_encoding, nullptr);
  }

  void set_code_units(CodeUnits units) { units_ = units; }

  // Whether, why and at which line the document is refused where the parser
  // itself found no fault.
  bool refused() const { return refusal_line_ != 0; }
  const wxString& refusal() const { return refusal_; }
  unsigned long refusal_line() const { return refusal_line_; }

  // Moves the finished tree into `document`.
  void finish(wxXmlDocument& document) {
    end_text();
    document.SetDocumentNode(document_node_.release());
    document.SetDoctype(doctype_);
    if (!version_.empty()) document.SetVersion(version_);
    if (!encoding_.empty()) document.SetFileEncoding(encoding_);
  }

 private:
  static TreeBuilder& of(void* data) {
    return *static_cast<TreeBuilder*>(data);
  }

  int line() const {
    return static_cast<int>(XML_GetCurrentLineNumber(parser_));
  }

  // Stops the parser; no event after this one reaches the tree.
  void refuse(const wxString& reason, unsigned long line) {
    refusal_ = reason;
    refusal_line_ = line;
    XML_StopParser(parser_, XML_FALSE);
  }

  // As the parser refuses a name in a document in UTF-8: at the character.
  void refuse_name(unsigned long line) {
    refuse(wxString(XML_ErrorString(XML_ERROR_INVALID_TOKEN), *wxConvCurrent),
           line);
  }

  void append(wxXmlNode* node) {
    node->SetParent(parent_);
    if (last_child_ == nullptr)
      parent_->SetChildren(node);
    else
      last_child_->SetNext(node);
    last_child_ = node;
  }

  // Stores the text gathered so far, if any; what follows starts afresh.
  void end_text() {
    if (text_node_ != nullptr)
      text_node_->SetContent(from_utf8(text_.data(), text_.size()));
    text_node_ = nullptr;
    text_.clear();
    run_end_ = -1;
  }

  static bool names_hold_letter_only_in_latin1(const XML_Char* name,
                                               const XML_Char** attributes) {
    if (holds_letter_only_in_latin1(name)) return true;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
      if (holds_letter_only_in_latin1(a[0])) return true;
    return false;
  }

  static void XMLCALL start_element(void* data, const XML_Char* name,
                                    const XML_Char** attributes) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    if (names_hold_letter_only_in_latin1(name, attributes)) {
      self.refuse_name(self.line_of_letter_only_in_latin1());
      return;
    }
    if (!self.count_default_attributes(attributes)) return;
    self.end_text();
    ++self.level_;
    if (self.level_ == kUncountedAggregatesLevel &&
        std::strcmp(name, "aggregates") == 0)
      self.uncounted_ = 1;
    if (self.level_ - self.uncounted_ > kMaxNesting) {
      self.refuse(wxString::Format("elements nested deeper than %d levels",
                                   kMaxNesting),
                  XML_GetCurrentLineNumber(self.parser_));
      return;
    }
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, from_utf8(name),
                                  wxEmptyString, self.line());
    wxXmlAttribute* last = nullptr;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      auto* attribute = new wxXmlAttribute(from_utf8(a[0]), from_utf8(a[1]));
      if (last == nullptr)
        element->SetAttributes(attribute);
      else
        last->SetNext(attribute);
      last = attribute;
    }
    self.append(element);
    self.parent_ = element;
    self.last_child_ = nullptr;
  }

  // Adds the attributes that the element takes by default to what the
  // document expanded to; false when that passes the parser's own limit on
  // the entities' expansion, and the document is refused with its message.
  bool count_default_attributes(const XML_Char** attributes) {
    const int specified = XML_GetSpecifiedAttributeCount(parser_);
    if (specified < 0 || attributes[specified] == nullptr) return true;
    for (const XML_Char** a = attributes + specified; *a != nullptr; a += 2)
      default_bytes_ += std::strlen(a[0]) + std::strlen(a[1]) + 4;
    // Inside an entity the position stays on the reference.
    const XML_Index at = XML_GetCurrentByteIndex(parser_);
    const unsigned long long read =
        at < 0 ? 0 : at + XML_GetCurrentByteCount(parser_);
    const unsigned long long total = read + default_bytes_;
    if (total < kEntityExpansionChecked ||
        total <= kMaxEntityAmplification * read)
      return true;
    refuse(wxString(XML_ErrorString(XML_ERROR_AMPLIFICATION_LIMIT_BREACH),
                    *wxConvCurrent),
           XML_GetCurrentLineNumber(parser_));
    return false;
  }

  static void XMLCALL end_element(void* data, const XML_Char*) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    self.end_text();
    if (self.level_ == kUncountedAggregatesLevel) self.uncounted_ = 0;
    --self.level_;
    self.last_child_ = self.parent_;
    self.parent_ = self.parent_->GetParent();
  }

  // The parser hands a text over in pieces: each run of characters written
  // as they are, each line break and each reference on its own; a run is
  // split further where a read ends and, in a file that is not UTF-8, where
  // the parser's conversion buffer fills. The library drops every piece of
  // white space only until one holds something else; a run that a read or
  // the buffer split is taken here as the one piece it is. A reference that
  // gives no text ends the run before it all the same, though nothing of it
  // reaches this handler (an external or a skipped entity goes to the
  // default handler, an internal one whose value is empty to no handler at
  // all): a piece continues a run only where the run ended in the file.
  static void XMLCALL characters(void* data, const XML_Char* text, int length) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    if (self.text_node_ != nullptr) {
      self.text_.append(text, length);
      return;
    }
    const XML_Index start =
        self.written_as_is() ? XML_GetCurrentByteIndex(self.parser_) : -1;
    if (start < 0 || start != self.run_end_) self.text_.clear();
    self.text_.append(text, length);
    self.run_end_ =
        start < 0 ? -1 : start + XML_GetCurrentByteCount(self.parser_);
    if (white_only(text, length)) return;
    self.text_node_ =
        new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), wxEmptyString, self.line());
    self.append(self.text_node_);
  }

  // The character that starts at `at` in the file: a byte, or a UTF-16 code
  // unit.
  unsigned character_at(const unsigned char* at) const {
    if (units_ == CodeUnits::kLittleEndianPairs) return at[0] | at[1] << 8;
    if (units_ == CodeUnits::kBigEndianPairs) return at[0] << 8 | at[1];
    return at[0];
  }

  int character_width() const { return units_ == CodeUnits::kBytes ? 1 : 2; }

  // Whether the piece of text being handed over is characters written as
  // they are, not a line break nor a reference or what an entity stands for
  // (during which the parser's position stays on the reference).
  bool written_as_is() const {
    int offset = 0;
    int size = 0;
    const char* bytes = XML_GetInputContext(parser_, &offset, &size);
    if (bytes == nullptr || offset < 0 || offset + character_width() > size)
      return false;
    const unsigned first =
        character_at(reinterpret_cast<const unsigned char*>(bytes) + offset);
    return first != '&' && first != '\n' && first != '\r';
  }

  // The line of the first letter of kLettersOnlyInLatin1 in a name of the
  // start tag being handed over: outside its quoted values, all there is
  // besides blanks, line breaks, "=", "/" and ">" is names. Such a tag comes
  // from the file, in ISO-8859-1 or UTF-16, as no other encoding lets one
  // through (an entity's markup is parsed in UTF-8).
  unsigned long line_of_letter_only_in_latin1() const {
    unsigned long line = XML_GetCurrentLineNumber(parser_);
    int offset = 0;
    int size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(
        XML_GetInputContext(parser_, &offset, &size));
    if (bytes == nullptr || offset < 0) return line;
    const int end = std::min(size, offset + XML_GetCurrentByteCount(parser_));
    const int width = character_width();
    unsigned quote = 0;
    for (int at = offset; at + width <= end; at += width) {
      const unsigned c = character_at(bytes + at);
      if (quote == 0 && letter_only_in_latin1(c)) return line;
      if (c == quote)
        quote = 0;
      else if (quote == 0 && (c == '"' || c == '\''))
        quote = c;
      const bool line_feed_next =
          at + 2 * width <= end && character_at(bytes + at + width) == '\n';
      if (c == '\n' || (c == '\r' && !line_feed_next)) ++line;
    }
    return XML_GetCurrentLineNumber(parser_);
  }

  static void XMLCALL start_cdata(void* data) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    self.end_text();
    self.text_node_ = new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"),
                                    wxEmptyString, self.line());
    self.append(self.text_node_);
  }

  static void XMLCALL end_cdata(void* data) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    self.end_text();
  }

  static void XMLCALL comment(void* data, const XML_Char* text) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    self.end_text();
    self.append(new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"),
                              from_utf8(text), self.line()));
  }

  // The target follows "<?" on its line.
  static void XMLCALL instruction(void* data, const XML_Char* target,
                                  const XML_Char* text) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    if (holds_letter_only_in_latin1(target)) {
      self.refuse_name(XML_GetCurrentLineNumber(self.parser_));
      return;
    }
    self.end_text();
    self.append(new wxXmlNode(wxXML_PI_NODE, from_utf8(target), from_utf8(text),
                              self.line()));
  }

  static void XMLCALL doctype(void* data, const XML_Char* name,
                              const XML_Char* system_id,
                              const XML_Char* public_id, int) {
    TreeBuilder& self = of(data);
    if (self.refused()) return;
    if (holds_letter_only_in_latin1(name)) {
      self.refuse_name(self.doctype_name_line_);
      return;
    }
    self.doctype_ = wxXmlDoctype(from_utf8(name), from_utf8(system_id),
                                 from_utf8(public_id));
  }

  static unsigned long line_breaks(const XML_Char* text, int length) {
    unsigned long breaks = 0;
    for (int i = 0; i < length; ++i)
      if (text[i] == '\n' ||
          (text[i] == '\r' && (i + 1 == length || text[i + 1] != '\n')))
        ++breaks;
    return breaks;
  }

  // Markup that no other handler takes: the XML declaration, references
  // that give no text, and the tokens of the document type declaration.
  //
  // The library reads the version and the encoding off the text of the XML
  // declaration, where a blank before "=" hides them (the parser's own
  // reading does not). Nothing of ours reads either; the document only keeps
  // what the library's load gives it.
  //
  // A token that is no quoted literal and holds a letter of
  // kLettersOnlyInLatin1 is a name, which a document in UTF-8 has refused
  // there: that of a declared element, attribute (whose default value the
  // tree takes), entity or notation, or of a reference.
  //
  // The handler of the document type declaration, set from the start, would
  // hide every token of it from this one; it is set once the blanks after
  // "<!DOCTYPE" have passed, so that the line of the name is known.
  static void XMLCALL unhandled(void* data, const XML_Char* text, int length) {
    TreeBuilder& self = of(data);
    if (self.refused() || length == 0) return;
    if (self.doctype_open_) {
      self.doctype_open_ = false;
      self.doctype_name_line_ =
          XML_GetCurrentLineNumber(self.parser_) + line_breaks(text, length);
      XML_SetDoctypeDeclHandler(self.parser_, doctype, nullptr);
      return;
    }
    if (length == 9 && std::memcmp(text, "<!DOCTYPE", 9) == 0) {
      self.doctype_open_ = true;
      return;
    }
    if (length > 6 && std::memcmp(text, "<?xml ", 6) == 0) {
      self.read_declaration(from_utf8(text, length));
      return;
    }
    if (text[0] != '"' && text[0] != '\'' &&
        holds_letter_only_in_latin1(text, length))
      self.refuse_name(XML_GetCurrentLineNumber(self.parser_));
  }

  void read_declaration(const wxString& declaration) {
    int at = declaration.Find(wxS("encoding="));
    if (at != wxNOT_FOUND)
      encoding_ =
          declaration.Mid(at + 10).BeforeFirst(declaration[size_t(at) + 9]);
    at = declaration.Find(wxS("version="));
    if (at != wxNOT_FOUND)
      version_ =
          declaration.Mid(at + 9).BeforeFirst(declaration[size_t(at) + 8]);
  }

  XML_Parser parser_;
  CodeUnits units_ = CodeUnits::kBytes;
  std::unique_ptr<wxXmlNode> document_node_;
  wxXmlNode* parent_;                // the element whose content is parsed
  wxXmlNode* last_child_ = nullptr;  // of parent_
  wxXmlNode* text_node_ = nullptr;   // the text or CDATA being gathered
  std::string text_;  // its content; before a text node, its white start
  // Where in the file the last piece ended when it was characters written as
  // they are, or -1.
  XML_Index run_end_ = -1;
  int level_ = 0;
  int uncounted_ = 0;  // 1 inside an "aggregates" that is no level
  unsigned long long default_bytes_ = 0;  // of the default attributes taken
  wxString refusal_;
  unsigned long refusal_line_ = 0;
  bool doctype_open_ = false;  // "<!DOCTYPE" was the last token
  unsigned long doctype_name_line_ = 0;
  wxXmlDoctype doctype_;
  wxString version_;
  wxString encoding_ = wxS("UTF-8");
};

void log_parse_error(const wxString& reason, unsigned long line) {
  wxLogError(_("XML parsing error: '%s' at line %d"), reason,
             static_cast<int>(line));
}

void log_parser_error(XML_Parser parser) {
  log_parse_error(
      wxString(XML_ErrorString(XML_GetErrorCode(parser)), *wxConvCurrent),
      XML_GetCurrentLineNumber(parser));
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool load_document_tree(const std::string& path, wxXmlDocument& document) {
  // Opened here, by its bytes, so that a file name the locale cannot express
  // still reaches the file system unchanged.
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) return false;
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(
      parser.get(), kMaxEntityAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(
      parser.get(), kEntityExpansionChecked);
  TreeBuilder builder(parser.get());

  size_t read_size = kFirstRead;
  size_t read_so_far = 0;
  for (;;) {
    auto* buffer = static_cast<char*>(
        XML_GetBuffer(parser.get(), static_cast<int>(read_size)));
    if (buffer == nullptr) {
      log_parser_error(parser.get());
      return false;
    }
    const size_t got = std::fread(buffer, 1, read_size, file.get());
    if (std::ferror(file.get())) return false;
    if (read_so_far == 0) builder.set_code_units(code_units_of(buffer, got));
    const bool last = got < read_size;
    if (XML_ParseBuffer(parser.get(), static_cast<int>(got), last) !=
        XML_STATUS_OK) {
      if (builder.refused())
        log_parse_error(builder.refusal(), builder.refusal_line());
      else
        log_parser_error(parser.get());
      return false;
    }
    if (last) break;
    read_so_far += got;
    read_size = std::min(std::max(read_size, read_so_far), kLargestRead);
  }
  builder.finish(document);
  return true;
}

// An encoding spells the letter A with zero bytes beside it exactly when its
// characters are two or four bytes wide: encodings of one to several bytes a
// character (UTF-7, Shift_JIS, EUC-JP, GB2312, Big5, EBCDIC) spell it as one
// byte that is not zero. A byte order mark that the converter puts first
// holds no zero in two-byte encodings and changes nothing in four-byte ones.
bool encoding_wider_than_a_byte(const std::string& encoding) {
  char spelling[16];
  const size_t length = wxCSConv(wxString::FromUTF8(encoding))
                            .FromWChar(spelling, sizeof spelling, L"A", 1);
  return length != wxCONV_FAILED && length <= sizeof spelling &&
         std::memchr(spelling, 0, length) != nullptr;
}
