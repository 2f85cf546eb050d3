#include "netdoc/document_tree.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/netdoc/hostile_shapes.h"
#include "tests/netdoc/load_comparison.h"
#include "tests/scratch_path.h"

namespace {

std::string file_with(const std::string& bytes) {
  return scratch_file_with("document_tree_test", bytes);
}

LoadResult load(const std::string& bytes) {
  return load_with_tree_builder(file_with(bytes));
}

// ASCII text spelled in UTF-16, with or without a byte order mark.
std::string utf16(const std::string& ascii, bool little_endian, bool mark) {
  std::string bytes;
  if (mark) bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii)
    bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
  return bytes;
}

// Text of ISO-8859-1 spelled in UTF-8 or in UTF-16 little-endian with mark.
std::string utf8_of_latin1(const std::string& latin1) {
  std::string bytes;
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      bytes += c;
    } else {
      bytes += static_cast<char>(0xC0 | byte >> 6);
      bytes += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return bytes;
}

std::string utf16_of_latin1(const std::string& latin1) {
  std::string bytes = "\xFF\xFE";
  for (char c : latin1) bytes += std::string{c, '\0'};
  return bytes;
}

std::string declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + body;
}

struct Row {
  const char* label;
  std::string bytes;
};

// Documents below 1024 bytes, which the library reads in one piece: its tree,
// its result and its message are what load_document_tree must give.
const Row kSameAsLibrary[] = {
    {"white space between tags",
     "<?xml version=\"1.0\"?>\r\n<r>\n\t<a x=\"1\">\n  <b/>  </a>\r\n "
     "\n</r>\n"},
    {"leading line breaks and blanks in text",
     "<r><n>\n  hello</n><n>  \n  two</n><n> \t three</n><n>four\n  </n>"
     "<n>\r\n\r\nfive\r\nsix</n><n>\r  seven</n></r>"},
    {"text of white space only", "<r><n> \t\r\n </n><n>\n</n><n></n></r>"},
    {"character references at the start of text",
     "<r><n>&#32;a</n><n>&#10;b</n><n>&#x41;c</n><n>&amp;d</n><n>&lt;&gt;</n>"
     "<n>  &amp;e</n><n>&#9;&#13;</n><n>&#160;f</n><n>\xC2\xA0g</n></r>"},
    {"text split by markup",
     "<r>one<!-- c -->two<?pi x?>  three<b/>\n four<![CDATA[five]]> six</r>"},
    {"CDATA, comments and instructions in and around items",
     "<?pi before the root?><!-- before --><petrinet><placelist><?pi in?>"
     "<!-- first --><place name=\"p\"><![CDATA[ c ]]></place><![CDATA[]]>"
     "<![CDATA[\n  x ]]>\n<?target?><place name=\"q\"/></placelist></petrinet>"
     "<!-- after --><?pi after?>\n"},
    {"document type with an internal subset",
     "<!DOCTYPE r SYSTEM \"r.dtd\" [\n<!ELEMENT r ANY>\n"
     "<!ATTLIST r a CDATA \"by default\">\n<!-- in the subset -->\n"
     "<?pi in the subset?>\n<!ENTITY % unused \"x\">\n]>\n<r b=\"1\"/>"},
    {"public document type",
     "<!DOCTYPE petrinet PUBLIC \"-//x//y\" \"net.dtd\"><petrinet/>"},
    {"an entity used only in an attribute",
     "<!DOCTYPE r [<!ENTITY e \"v&#38;#38;\">]><r a=\"&e;&e;\"/>"},
    {"an undeclared entity with an external subset is skipped",
     "<!DOCTYPE r SYSTEM \"r.dtd\"><r>a&undeclared;b</r>"},
    {"attributes in document order and normalised",
     "<r z=\"1\" a=\"2\" m='3' t=\"a\tb\nc\" q=\"&quot;&apos;&lt;&amp;\"/>"},
    {"line numbers", "<r>\n<a\nb=\"1\">\n\ntext\n</a>\n<!--\n-->\n</r>"},
    {"declaration with encoding and standalone",
     "<?xml version=\"1.1\" encoding=\"utf-8\" standalone=\"yes\"?><r/>"},
    // Found by fuzzing: the library reads both off the declaration's text.
    {"declaration with blanks and line breaks around its equals signs",
     "<?xml version = '1.0' encoding\r\r='utf-8'?><r/>"},
    {"UTF-8 with byte order mark",
     "\xEF\xBB\xBF<r n=\"\xC3\xA9\">\xE2\x82\xAC</r>"},
    {"ISO-8859-1",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"caf\xE9\">"
     "\n \xE9t\xE9</r>"},
    {"windows-1252, converted by the library",
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r n=\"\x80\x9C\">"
     "\n\x93 x \x94</r>"},
    {"ISO-8859-1 letters that no name may hold, outside names",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xAA\xB5\xBA\">"
     "<!-- \xAA -->\xB5<?pi \xBA?><![CDATA[\xAA]]><n\xB7\xC0/></r>"},
    {"UTF-16 letters that no name may hold, outside names",
     utf16_of_latin1("<r a=\"\xAA\xB5\xBA\"><!-- \xAA -->\xB5<?pi \xBA?>"
                     "<![CDATA[\xAA]]><n\xB7\xC0/></r>")},
    {"Shift_JIS, converted by the library",
     "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r n=\"a\">b</r>"},
    {"KOI8-R, converted by the library",
     "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r>\xC1\xC2</r>"},
    {"an encoding name nobody knows",
     "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r>\xE9</r>"},
    {"UTF-16 little-endian with mark",
     utf16("<r n=\"v\">\n  a &#32;b<![CDATA[ c ]]></r>", true, true)},
    {"UTF-16 big-endian with mark",
     utf16("<r>\n  &amp;a<x/>  &#32;b<!-- c --></r>", false, true)},
    {"UTF-16 little-endian without mark",
     utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>  x</r>", true,
           false)},
    {"UTF-16 big-endian without mark", utf16("<r> &lt;y</r>", false, false)},
    // Former faults: a reference that gives no text kept the blanks before it.
    {"an external entity after blanks",
     "<!DOCTYPE r [<!ENTITY x SYSTEM \"x.txt\">]><r><n> &x;get</n></r>"},
    {"an undeclared entity with an external subset after blanks",
     "<!DOCTYPE r SYSTEM \"r.dtd\"><r><n>\t &u;get</n></r>"},
    {"an internal entity with an empty value after blanks",
     "<!DOCTYPE r [<!ENTITY e \"\">]><r><n> &e;get</n></r>"},
    {"blanks and text on both sides of references that give no text",
     "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY x SYSTEM \"x.txt\">"
     "<!ENTITY e \"\">]><r><n> &x; get</n><n>a &e; b</n><n> &u;&e;\n"
     "&x;  </n><n>  &e;&x;&u;c </n><n>\n  &u;  d&x;</n></r>"},
    // Not well-formed.
    {"empty file", ""},
    {"white space only", " \n\t"},
    {"declaration only", "<?xml version=\"1.0\"?>\n"},
    {"comment only", "<!-- no root -->"},
    {"unclosed element", "<r><a></r>"},
    {"missing end", "<r>\n<a>\n"},
    {"two roots", "<r/><r/>"},
    {"text after the root", "<r/>\ntext"},
    {"undefined entity", "<r>\n&nbsp;</r>"},
    {"reference to an invalid character", "<r>&#1;</r>"},
    {"\"]]>\" in text", "<r>a]]>b</r>"},
    {"duplicate attribute", "<r a=\"1\" a=\"2\"/>"},
    {"\"<\" in an attribute value", "<r a=\"<\"/>"},
    {"cut inside an attribute", "<r a=\"abc"},
    {"cut inside a comment", "<r><!-- abc"},
    {"declaration not at the start", "\n<?xml version=\"1.0\"?><r/>"},
    {"binary garbage", std::string("\x00\x01\xFF\xFE\x7F", 5)},
    {"UTF-8 declared as UTF-16",
     "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>"},
    {"bad UTF-8", "<r>\xC3\x28</r>"},
    {"recursive entity",
     "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r a=\"&a;\"/>"},
};

TEST(DocumentTreeTest, BuildsTheLibrarysTree) {
  for (const Row& row : kSameAsLibrary) {
    ASSERT_LT(row.bytes.size(), 1024u) << row.label;
    EXPECT_EQ(load(row.bytes), load_with_library(row.bytes)) << row.label;
  }
}

// The parser reads names in ISO-8859-1, and in UTF-16 below U+0100, through
// a table that takes three characters for letters (U+00AA, U+00B5, U+00BA)
// which it refuses in a name in UTF-8. Such a name is refused as the same
// document in UTF-8 is: with its message, at its line.
// A document that loads keeps the encoding it declares, so only whether it
// loads and what was logged are compared.
std::string verdict(const LoadResult& result) {
  return (result.loaded ? "loaded\n" : "refused\n") + result.log;
}

void expect_refused_as_in_utf8(const std::string& label,
                               const std::string& latin1_body) {
  const std::string in_utf8 = verdict(
      load_with_library(declared("UTF-8", utf8_of_latin1(latin1_body))));
  EXPECT_EQ(verdict(load(declared("ISO-8859-1", latin1_body))), in_utf8)
      << label << " in ISO-8859-1";
  EXPECT_EQ(verdict(load(utf16_of_latin1(declared("UTF-16", latin1_body)))),
            in_utf8)
      << label << " in UTF-16";
}

TEST(DocumentTreeTest, RefusesNamesAsInUtf8) {
  const Row rows[] = {
      {"an element", "\n<r>\n<\xAA/></r>"},
      {"an element, inside its name", "<r><a\xB5n/></r>"},
      {"an attribute on a later line of its tag",
       "<r>\n<a b=\"\xAA\n\xBA\"\r\n\r\xBAk='1'/></r>"},
      {"an instruction inside the root", "<r>\n<?p\xB5 x?></r>"},
      {"an instruction before the root", "\n<?\xAA?>\n<r/>"},
      {"the document type, its name on a later line",
       "\n<!DOCTYPE\r\n\n\xAAr SYSTEM 'r.dtd'\n[\n]>\n<\xAAr/>"},
      {"an attribute given by default",
       "<!DOCTYPE r [\n<!ATTLIST r\n \xBAn CDATA 'x'>]>\n<r/>"},
      {"an element declared", "<!DOCTYPE r [\n<!ELEMENT \xB5 ANY>]>\n<r/>"},
      {"an entity declared", "<!DOCTYPE r [<!ENTITY\n\xAAn 'x'>]><r/>"},
      {"an entity skipped", "<!DOCTYPE r SYSTEM 'r.dtd'>\n<r>\n&\xB5x;</r>"},
      {"an instruction in the internal subset",
       "<!DOCTYPE r [\n<?p\xBA?>]>\n<r/>"},
  };
  for (const Row& row : rows) {
    ASSERT_FALSE(
        load_with_library(declared("UTF-8", utf8_of_latin1(row.bytes))).loaded)
        << row.label;
    expect_refused_as_in_utf8(row.label, row.bytes);
  }
}

// Found by fuzzing: the parser takes a document whose second byte is zero
// for UTF-16, without a byte order mark, whatever the first.
TEST(DocumentTreeTest, RefusesNamesAsInUtf8InUtf16WithoutMark) {
  const std::string body = " \n<r>\n<a\n\xB5n='1'/></r>";
  const std::string in_utf8 = verdict(load_with_library(utf8_of_latin1(body)));
  std::string little_endian, big_endian;
  for (char c : body) {
    little_endian += std::string{c, '\0'};
    big_endian += std::string{'\0', c};
  }
  EXPECT_EQ(verdict(load(little_endian)), in_utf8);
  EXPECT_EQ(verdict(load(big_endian)), in_utf8);
}

// Every character of U+0080 to U+00FF, first in a name and after its first
// letter: refused exactly where a document in UTF-8 is.
TEST(DocumentTreeTest, ReadsEveryLatin1CharacterOfANameAsUtf8Does) {
  for (int c = 0x80; c <= 0xFF; ++c) {
    const std::string character(1, static_cast<char>(c));
    expect_refused_as_in_utf8("U+" + std::to_string(c) + " first",
                              "<r><" + character + "/></r>");
    expect_refused_as_in_utf8("U+" + std::to_string(c) + " after a letter",
                              "<r>\n<a" + character + " b='1'/></r>");
  }
}

// What the check above rests on: above U+00FF the parser reads a name in
// UTF-16, and through the table of an encoding it does not know, as it reads
// the same name in UTF-8.
bool parses(const std::string& bytes, int mapped_to = 0) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), XML_ParserFree);
  XML_SetUnknownEncodingHandler(
      parser.get(),
      [](void* data, const XML_Char*, XML_Encoding* info) {
        for (int i = 0; i < 256; ++i) info->map[i] = i < 0x80 ? i : -1;
        info->map[0x80] = *static_cast<int*>(data);
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return static_cast<int>(XML_STATUS_OK);
      },
      &mapped_to);
  return XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()),
                   XML_TRUE) == XML_STATUS_OK;
}

std::string utf8_of(char32_t c) {
  return wxString(wxUniChar(static_cast<wxUint32>(c))).utf8_str().data();
}

std::string utf16_of(char32_t c) {
  std::string bytes;
  const auto unit = [&](unsigned u) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 | (c - 0x10000) >> 10);
    unit(0xDC00 | (c & 0x3FF));
  }
  return bytes;
}

TEST(DocumentTreeTest, ReadsNamesAboveLatin1AsUtf8DoesInAnyEncoding) {
  const auto ascii16 = [](const std::string& ascii) {
    return utf16(ascii, true, false);
  };
  const std::string unknown = declared("x-one-byte", "");
  // Beyond the first plane, which no name may hold in any encoding, a
  // sample.
  for (char32_t c = 0x100; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    for (const char* before : {"<", "<a"}) {
      const bool in_utf8 = parses(before + utf8_of(c) + "/>");
      ASSERT_EQ(parses(ascii16(before) + utf16_of(c) + ascii16("/>")), in_utf8)
          << "U+" << std::hex << static_cast<unsigned>(c) << " after " << before
          << " in UTF-16";
      if (c <= 0xFFFF) {
        ASSERT_EQ(parses(unknown + before + "\x80/>", static_cast<int>(c)),
                  in_utf8)
            << "U+" << std::hex << static_cast<unsigned>(c) << " after "
            << before << " in an encoding the parser does not know";
      }
    }
  }
}

TEST(DocumentTreeTest, TellsEncodingsWiderThanAByte) {
  const char* const wider[] = {"UCS-2",   "UCS-2LE",       "UCS-2BE",  "UTF16",
                               "UTF-32",  "UTF-32LE",      "UTF-32BE", "UCS-4",
                               "UCS-4LE", "UNICODELITTLE", "WCHAR_T"};
  // One byte a character, or one to several.
  const char* const narrow[] = {
      "UTF-7",        "UTF8",   "Shift_JIS",       "EUC-JP",      "GB2312",
      "GB18030",      "Big5",   "EUC-KR",          "ISO-2022-JP", "IBM037",
      "windows-1252", "KOI8-R", "no-such-encoding"};
  for (const char* encoding : wider)
    EXPECT_TRUE(encoding_wider_than_a_byte(encoding)) << encoding;
  for (const char* encoding : narrow)
    EXPECT_FALSE(encoding_wider_than_a_byte(encoding)) << encoding;
}

// Where the library's tree is not what the document says: the result is set
// out here in full.
TEST(DocumentTreeTest, DiffersFromTheLibraryWhereItLosesText) {
  const struct {
    const char* label;
    std::string bytes;
    const char* tree;  // from the root element on; empty: refused
    const char* log;
  } rows[] = {
      {"an internal entity in text is expanded",
       "<!DOCTYPE r [<!ENTITY e \"hello\">]><r><n>&e; world</n><n>&e;</n></r>",
       "  element [r] line 1\n"
       "    element [n] line 1\n"
       "      text [text] line 1 content [hello world]\n"
       "    element [n] line 1\n"
       "      text [text] line 1 content [hello]\n",
       ""},
      {"an entity of white space is dropped at the start of a text",
       "<!DOCTYPE r [<!ENTITY s \"  \"><!ENTITY x \" &#10; y\">]>"
       "<r><n>&s;&s;a&s;</n><n>&x;</n></r>",
       "  element [r] line 1\n"
       "    element [n] line 1\n"
       "      text [text] line 1 content [a  ]\n"
       "    element [n] line 1\n"
       "      text [text] line 1 content [ y]\n",
       ""},
      {"an entity holding markup",
       "<!DOCTYPE r [<!ENTITY p \"<p name='x'/>\">]><r>\n&p;</r>",
       "  element [r] line 1\n"
       "    element [p] line 2 name=[x]\n",
       ""},
      {"a byte that windows-1252 does not define",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\n\x80\x81</r>", "",
       "Error: XML parsing error: 'not well-formed (invalid token)' at line "
       "2\n"},
      {"UCS-2 declared over plain bytes",
       "<?xml version=\"1.0\" encoding=\"UCS-2\"?>\n<r n=\"p\xE9\"/>", "",
       "Error: XML parsing error: 'unknown encoding' at line 1\n"},
      {"UCS-2 declared in UTF-16",
       utf16("<?xml version=\"1.0\" encoding=\"UCS-2\"?>\n<r/>", true, false),
       "", "Error: XML parsing error: 'unknown encoding' at line 1\n"},
      // Found by fuzzing: the parser tells the line of the encoding's name.
      {"UCS-2 named on the second line of the declaration",
       "<?xml version=\"1.0\"\r encoding=\"UCS-2\"?>\n<petr/>\n", "",
       "Error: XML parsing error: 'unknown encoding' at line 2\n"},
      {"UCS-4LE declared over plain bytes",
       "<?xml version='1.0' encoding='UCS-4LE'?><r/>", "",
       "Error: XML parsing error: 'unknown encoding' at line 1\n"},
      {"a billion laughs in text stop at the parser's limit",
       "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
       "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
       "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>\n<r>\n&g;&g;</r>",
       "",
       "Error: XML parsing error: 'limit on input amplification factor (from "
       "DTD and entities) breached' at line 3\n"},
  };
  for (const auto& row : rows) {
    const LoadResult result = load(row.bytes);
    const auto root = result.tree.find("\n  element");
    EXPECT_EQ(result.loaded, *row.tree != '\0') << row.label;
    EXPECT_EQ(root == std::string::npos ? "" : result.tree.substr(root + 1),
              row.tree)
        << row.label;
    EXPECT_EQ(result.log, row.log) << row.label;
  }
}

// The dump from the element "n" on, the last element of each document here.
std::string element_n(const LoadResult& result) {
  const auto at = result.tree.find("element [n]");
  if (at == std::string::npos) return "no n in: " + result.tree + result.log;
  return result.tree.substr(at);
}

// The parser hands over a text that a read cuts in two pieces; the library,
// which reads 1024 bytes at a time, drops the first when it is white space
// only. The reads here are larger but cut texts as well, and where a text
// starts must not depend on where they do: it is what the library makes of
// the same text in a document small enough to be read whole.
TEST(DocumentTreeTest, WhereReadsEndChangesNoText) {
  const char* const texts[] = {"      x",   "  \n  x", "   &#32;  x",
                               "   &amp;x", "  x  ",   "     "};
  const struct {
    const char* label;
    std::string (*spell)(const std::string&);
  } encodings[] = {
      {"UTF-8", [](const std::string& ascii) { return ascii; }},
      {"UTF-16LE",
       [](const std::string& ascii) { return utf16(ascii, true, true); }},
      {"UTF-16BE",
       [](const std::string& ascii) { return utf16(ascii, false, true); }},
  };
  for (const auto& encoding : encodings) {
    const size_t width = encoding.spell("x").size() - encoding.spell("").size();
    for (const char* text : texts) {
      const std::string expected = element_n(load_with_library(
          encoding.spell(std::string("<r><n>") + text + "</n></r>")));
      // The first read ends after 65536 bytes; the text starts a few
      // characters before that, so that the cut falls into it, or after it.
      for (int before = 0; before <= 8; ++before) {
        const size_t mark = encoding.spell("").size();
        const size_t start = (65536 - mark) / width - before;
        const std::string prefix = "<r><!--";
        const std::string padding(start - prefix.size() - 10, ' ');
        const std::string bytes =
            encoding.spell(prefix + padding + "--><n>" + text + "</n></r>");
        EXPECT_EQ(element_n(load(bytes)), expected)
            << encoding.label << " text '" << text << "' " << before
            << " characters before the end of the first read";
      }
    }
  }
}

// A run of characters reaches the tree in pieces where the parser's
// conversion buffer of 1024 bytes fills, in any encoding but UTF-8; a run of
// white space longer than that is still one piece.
TEST(DocumentTreeTest, LongRunsOfWhiteSpaceStayWhole) {
  const std::string blanks(1500, ' ');
  const std::string text = "<r><n>" + blanks + "x</n></r>";
  const std::string expected =
      "element [n] line 1\n      text [text] line 1 content [" + blanks +
      "x]\n";
  const Row rows[] = {
      {"UTF-8", text},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + text},
      {"windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + text},
      {"UTF-16LE", utf16(text, true, true)},
      {"UTF-16BE", utf16(text, false, false)},
  };
  for (const Row& row : rows)
    EXPECT_EQ(element_n(load(row.bytes)), expected) << row.label;
}

struct Census {
  int elements = 0;
  int attributes = 0;
  size_t value_bytes = 0;
  int texts = 0;
  size_t text_bytes = 0;
  int comments = 0;
  size_t comment_bytes = 0;
  int deepest = 0;
};

void count(const wxXmlNode& node, int level, Census& census) {
  switch (node.GetType()) {
    case wxXML_ELEMENT_NODE:
      ++census.elements;
      census.deepest = std::max(census.deepest, level);
      for (const wxXmlAttribute* a = node.GetAttributes(); a != nullptr;
           a = a->GetNext()) {
        ++census.attributes;
        census.value_bytes += utf8_text(a->GetValue()).size();
      }
      break;
    case wxXML_TEXT_NODE:
      ++census.texts;
      census.text_bytes += utf8_text(node.GetContent()).size();
      break;
    case wxXML_COMMENT_NODE:
      ++census.comments;
      census.comment_bytes += utf8_text(node.GetContent()).size();
      break;
    default:
      break;
  }
  for (const wxXmlNode* child = node.GetChildren(); child != nullptr;
       child = child->GetNext())
    count(*child, level + 1, census);
}

// What loading a document comes to: how much of each kind of node the tree
// holds and how deep it goes, or the message of its refusal.
std::string outcome(const std::string& bytes) {
  LogCapture log;
  wxXmlDocument document;
  if (!load_document_tree(file_with(bytes), document)) return log.text();
  Census c;
  count(*document.GetRoot(), 1, c);
  std::string text = std::to_string(c.elements) + " elements to level " +
                     std::to_string(c.deepest);
  const auto add = [&](int number, const char* kind, size_t bytes) {
    if (number > 0)
      text += ", " + std::to_string(number) + " " + kind + " of " +
              std::to_string(bytes) + " bytes";
  };
  add(c.attributes, "attributes", c.value_bytes);
  add(c.texts, "texts", c.text_bytes);
  add(c.comments, "comments", c.comment_bytes);
  return text;
}

// Each shape large enough that the first read (64 KiB) cuts through its
// long token or text, and small enough to keep the suite quick; the
// benchmark (bench/load_shapes) times them at megabytes.
TEST(DocumentTreeTest, HostileShapesLoadOrAreRefused) {
  const char* const kNestedTooDeep =
      "Error: XML parsing error: 'elements nested deeper than 256 levels' at "
      "line 1\n";
  const char* const kAmplified =
      "Error: XML parsing error: 'limit on input amplification factor (from "
      "DTD and entities) breached' at line 1\n";
  const struct {
    const char* label;
    std::string bytes;
    const char* outcome;
  } rows[] = {
      {"many attributes on one element", hostile::attributes(20000),
       "7 elements to level 3, 20004 attributes of 4 bytes"},
      {"one long attribute value", hostile::attribute_value(200000),
       "7 elements to level 3, 5 attributes of 200004 bytes"},
      {"one long text of many lines", hostile::text_lines(20000),
       "9 elements to level 5, 4 attributes of 4 bytes, 1 texts of 300000 "
       "bytes"},
      {"one long comment", hostile::comment(200000),
       "7 elements to level 3, 4 attributes of 4 bytes, 1 comments of 200000 "
       "bytes"},
      {"nesting to the limit", hostile::nesting(252),
       "260 elements to level 256, 4 attributes of 4 bytes"},
      {"nesting past the limit", hostile::nesting(253), kNestedTooDeep},
      {"nesting a million levels", hostile::nesting(1000000), kNestedTooDeep},
      {"many elements at the limit", hostile::nested_to_the_limit(100),
       "25208 elements to level 256, 4 attributes of 4 bytes"},
      {"an internal entity in text", hostile::entity_in_text(50000),
       "9 elements to level 5, 4 attributes of 4 bytes, 1 texts of 300000 "
       "bytes"},
      {"an internal entity in an attribute",
       hostile::entity_in_attribute(50000),
       "7 elements to level 3, 5 attributes of 300004 bytes"},
      {"entities that expand the document 9 times",
       hostile::amplified_9_times(400000),
       "9 elements to level 5, 4 attributes of 4 bytes, 1 texts of 9600000 "
       "bytes"},
      {"entities that expand the document 20 times",
       hostile::amplified_20_times(200000), kAmplified},
      {"a billion laughs", hostile::billion_laughs(1), kAmplified},
      {"entities that build 20000 elements", hostile::multiplied_elements(2),
       "20009 elements to level 6, 4 attributes of 4 bytes"},
      {"entities that would build a million elements",
       hostile::multiplied_elements(100), kAmplified},
      {"entities that would build a million instructions",
       hostile::multiplied_instructions(100), kAmplified},
      {"entities that would build a million comments",
       hostile::multiplied_comments(100), kAmplified},
      {"entities that would give elements a million default attributes",
       hostile::multiplied_defaults(10), kAmplified},
  };
  for (const auto& row : rows)
    EXPECT_EQ(outcome(row.bytes), row.outcome) << row.label;
}

}  // namespace
