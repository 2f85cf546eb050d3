/*
 * Checks how net documents are loaded, how the items of their lists are walked, and how
 * attributes, children and text are looked up. Test bytes go through file_with() into a scratch
 * file, load_net_document() parses it, and the tree is checked directly or as the one-line text
 * that shape() makes of it. place_items() joins these steps for the table tests. The scratch file
 * has one path per process and is overwritten at each call, so a document has to be loaded before
 * the next file_with().
 */
#include "netdoc/net_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "netdoc/find_attribute.h"
#include "tests/scratch_path.h"

namespace {

std::string file_with(const std::string& bytes) {
  return scratch_file_with("net_document_test", bytes);
}

// One line of text for a node and everything under it.
std::string shape(const wxXmlNode& node) {
  std::string text;
  switch (node.GetType()) {
    case wxXML_ELEMENT_NODE:
      text = name_of(node);
      for (const wxXmlAttribute* a = node.GetAttributes(); a != nullptr;
           a = a->GetNext()) {
        std::string value;
        // The value is fetched by name through find_attribute() and not from `a`, so each shape
        // with attributes checks that lookup as well.
        find_attribute(&node, std::string(a->GetName().utf8_str()), value);
        text += " " + std::string(a->GetName().utf8_str()) + "=" + value;
      }
      break;
    case wxXML_TEXT_NODE:
      // The quotes keep empty or blank content visible: an empty text would otherwise look like no
      // text.
      text = "text '" + std::string(node.GetContent().utf8_str()) + "'";
      break;
    case wxXML_CDATA_SECTION_NODE:
      text = "cdata '" + std::string(node.GetContent().utf8_str()) + "'";
      break;
    case wxXML_COMMENT_NODE:
      text = "comment '" + std::string(node.GetContent().utf8_str()) + "'";
      break;
    case wxXML_PI_NODE:
      text = "pi " + name_of(node);
      break;
    default:
      text = "other";
  }
  // A node without children gets no parentheses, so "<edgelist/>" and an edgelist whose blanks
  // were dropped both show as "edgelist".
  if (node.GetChildren() == nullptr) return text;
  text += " (";
  // Children are joined in document order: an element a holding b and c gives "a (b, c)".
  for (const wxXmlNode* child = node.GetChildren(); child != nullptr;
       child = child->GetNext())
    text += (child == node.GetChildren() ? "" : ", ") + shape(*child);
  return text + ")";
}

// The items of the first "placelist", each shown by shape().
std::string place_items(const std::string& document_text) {
  wxXmlDocument document;
  if (!load_net_document(file_with(document_text), document))
    return "load failed";
  const wxXmlNode* list = find_list(*document.GetRoot(), "placelist");
  // A missing list must differ from a list without items, which gives the empty string.
  if (list == nullptr) return "no list";
  std::string items;
  // The walk uses first_item() and next_item() instead of the raw child links, because what counts
  // as an item is the thing under test.
  for (const wxXmlNode* item = first_item(*list); item != nullptr;
       item = next_item(*item))
    items += (items.empty() ? "" : ", ") + shape(*item);
  return items;
}

TEST(NetDocumentTest, WhiteSpaceBetweenTagsLeavesTheSameTree) {
  const char kCompact[] =
      "<petrinet><placelist><place name=\"p\"><info><name>p</name></info>"
      "</place></placelist><edgelist/></petrinet>";
  const char kSpread[] =
      "<?xml version=\"1.0\"?>\r\n<petrinet>\n\t<placelist>\n  <place "
      "name=\"p\">\n   <info>  <name>p</name>\r\n</info>\n</place>\n "
      "</placelist>\n<edgelist>  </edgelist>\n</petrinet>\n";
  wxXmlDocument compact, spread;
  ASSERT_TRUE(load_net_document(file_with(kCompact), compact));
  ASSERT_TRUE(load_net_document(file_with(kSpread), spread));
  EXPECT_EQ(shape(*spread.GetRoot()), shape(*compact.GetRoot()));
  // Comparing the two trees with each other would also pass if both were wrong in the same way, so
  // one of them is held against a literal.
  EXPECT_EQ(shape(*compact.GetRoot()),
            "petrinet (placelist (place name=p (info (name (text 'p')))), "
            "edgelist)");
}

struct ItemsRow {
  const char* label;
  const char* list_content;
  const char* items;
};

// XML counts only blank, tab, carriage return and line feed as white space. The no-break space,
// bytes C2 A0, is therefore content and forms a text item, while " \t\r\n " leaves the list empty.
const ItemsRow kItemsRows[] = {
    {"element names are free", "<edge name=\"a\"/><x name=\"b\"/>",
     "edge name=a, x name=b"},
    {"processing instructions are not items",
     "<?pi one?><place name=\"a\"/><?pi two?>", "place name=a"},
    {"a list of processing instructions only is empty", "<?pi one?>", ""},
    {"white space only is no item", " \t\r\n ", ""},
    {"a no-break space forms a text item",
     "<place name=\"a\"/>\xC2\xA0<place name=\"b\"/>",
     "place name=a, text '\xC2\xA0', place name=b"},
    {"a comment is an item", "<!-- first --><place name=\"a\"/>",
     "comment ' first ', place name=a"},
    {"an empty CDATA section is an item", "<![CDATA[]]>", "cdata ''"},
    {"text around items", "x<place name=\"a\"/>y",
     "text 'x', place name=a, text 'y'"},
};

TEST(NetDocumentTest, ItemsOfAList) {
  for (const ItemsRow& row : kItemsRows) {
    EXPECT_EQ(place_items(std::string("<petrinet><placelist>") +
                          row.list_content + "</placelist></petrinet>"),
              row.items)
        << row.label;
  }
}

struct ListRow {
  const char* label;
  const char* document;
  const char* places;  // the items of the first "placelist"
};

// The rows pin which list is picked: a direct child of the root, with exactly this name, the first
// if there are several.
const ListRow kListRows[] = {
    {"a comment before the root changes nothing",
     "<!-- c --><petrinet><placelist><p name=\"a\"/></placelist></petrinet>",
     "p name=a"},
    {"only the first of two lists is read",
     "<petrinet><placelist><p name=\"a\"/></placelist>"
     "<placelist><p name=\"b\"/></placelist></petrinet>",
     "p name=a"},
    {"a list after the others is found",
     "<petrinet><!-- c --><edgelist/><transitionlist/>"
     "<placelist><p name=\"a\"/></placelist></petrinet>",
     "p name=a"},
    {"list names are case-sensitive",
     "<petrinet><PlaceList><p name=\"a\"/></PlaceList></petrinet>", "no list"},
    {"a list nested deeper is not a list of the root",
     "<petrinet><x><placelist><p name=\"a\"/></placelist></x></petrinet>",
     "no list"},
};

TEST(NetDocumentTest, FindsFirstListOfTheRoot) {
  for (const ListRow& row : kListRows)
    EXPECT_EQ(place_items(row.document), row.places) << row.label;
}

TEST(NetDocumentTest, LoadFails) {
  // XML asks for exactly one root element and predefines only amp, lt, gt, apos and quot, so
  // "&nbsp;" without a declaration is an error.
  const struct {
    const char* label;
    const char* bytes;
  } rows[] = {
      {"empty file", ""},
      {"declaration only", "<?xml version=\"1.0\"?>\n"},
      {"comment only", "<!-- no root -->"},
      {"unclosed element", "<petrinet><placelist></petrinet>"},
      {"undefined entity", "<petrinet>&nbsp;</petrinet>"},
      {"two roots", "<petrinet/><petrinet/>"},
  };
  for (const auto& row : rows) {
    wxXmlDocument document;
    EXPECT_FALSE(load_net_document(file_with(row.bytes), document))
        << row.label;
  }
  wxXmlDocument document;
  EXPECT_FALSE(
      load_net_document(::testing::TempDir() + "no such file.xml", document));
  // On POSIX systems a directory can be opened for reading, but reading from it fails; this must
  // count as a failed load too.
  EXPECT_FALSE(load_net_document(::testing::TempDir(), document));
}

struct EncodingRow {
  const char* label;
  // A std::string, since UTF-16 bytes contain zeros that would end a C string.
  std::string bytes;
  const char* name;  // UTF-8
};

TEST(NetDocumentTest, NamesArriveAsUtf8WhateverTheEncoding) {
  // The UTF-16 row gives its length for the same reason: 2 bytes of byte order mark and 14
  // characters of 2 bytes make 30. In windows-1252 the byte 0x80 is the euro sign, U+20AC, hence
  // E2 82 AC in UTF-8.
  const EncodingRow rows[] = {
      {"UTF-8", "<p name=\"caf\xC3\xA9 \xE2\x82\xAC\"/>",
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p name=\"caf\xE9\"/>",
       "caf\xC3\xA9"},
      {"a single-byte encoding the converter knows",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><p name=\"\x80\"/>",
       "\xE2\x82\xAC"},
      {"UTF-16 with byte order mark",
       std::string(
           "\xFF\xFE<\0p\0 \0n\0a\0m\0e\0=\0\"\0\xE9\0\xAC\x20\"\0/\0>\0", 30),
       "\xC3\xA9\xE2\x82\xAC"},
      {"character references", "<p name=\"&#xE9;&#8364;&lt;\"/>",
       "\xC3\xA9\xE2\x82\xAC<"},
  };
  for (const EncodingRow& row : rows) {
    wxXmlDocument document;
    ASSERT_TRUE(load_net_document(file_with(row.bytes), document)) << row.label;
    std::string name;
    EXPECT_TRUE(find_attribute(document.GetRoot(), "name", name)) << row.label;
    EXPECT_EQ(name, row.name) << row.label;
  }
}

TEST(NetDocumentTest, TextContentIsFirstTextOrCdata) {
  // Only direct children count. Comments and elements are passed over, "q" after the first text is
  // ignored, and the text inside <b> is not taken, so that name is empty.
  const struct {
    const char* element;
    const char* text;
  } rows[] = {
      {"<name>p1</name>", "p1"},
      {"<name/>", ""},
      {"<name><!-- c -->p<b/>q</name>", "p"},
      {"<name><![CDATA[<x>]]>y</name>", "<x>"},
      {"<name><b>inner</b></name>", ""},
      {"<name>a &amp; b</name>", "a & b"},
  };
  for (const auto& row : rows) {
    wxXmlDocument document;
    ASSERT_TRUE(load_net_document(file_with(row.element), document))
        << row.element;
    EXPECT_EQ(text_content(*document.GetRoot()), row.text) << row.element;
  }
}

TEST(NetDocumentTest, FirstChildNamedSkipsOtherChildren) {
  wxXmlDocument document;
  ASSERT_TRUE(load_net_document(
      file_with(
          "<place><!--info--><name/><info k=\"1\"/><info k=\"2\"/></place>"),
      document));
  const wxXmlNode* info = first_child_named(*document.GetRoot(), "info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(shape(*info), "info k=1");
  EXPECT_EQ(first_child_named(*document.GetRoot(), "Info"), nullptr);
}

// The library frees a tree, also after a parse error in its own load, with
// one level of recursion per level of nesting; a deep file overflowed the
// stack instead of being refused.
TEST(NetDocumentTest, RefusesNestingDeeperThan256Levels) {
  // With `closed` false the text is malformed and has to fail in any case; what that row adds is
  // that the process survives the failure.
  const auto nested = [](int depth, bool closed) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    if (closed)
      for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  // Elements named `names`, each inside the one before, then `depth` more
  // levels of "a".
  const auto path = [&](std::vector<std::string> names, int depth) {
    for (int i = 0; i < depth; ++i) names.push_back("a");
    std::string text;
    for (const std::string& name : names) text += "<" + name + ">";
    // End tags go in reverse order: names {"x", "y"} with depth 1 give <x><y><a></a></y></x>.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
      text += "</" + *name + ">";
    return text;
  };
  const std::vector<std::string> item = {"petrinet", "placelist", "p"};
  // Puts three levels above the given names, so the first of them stands at level 4.
  const auto under_item = [&](std::vector<std::string> names) {
    names.insert(names.begin(), item.begin(), item.end());
    return names;
  };
  const auto utf16 = [](const std::string& ascii) {
    std::string text = "\xFF\xFE";
    // The braces make a string of two characters, c and a zero byte: little-endian UTF-16 for
    // ASCII. Parentheses would mean c copies of the zero byte.
    for (char c : ascii) text += std::string{c, '\0'};
    return text;
  };
  // An "aggregates" at level 4 allows one more level inside it. An info reaching level 256 under
  // its item reaches 257 once copied there, and that output must load again: 3 + 2 + 252 = 257
  // passes, 3 + 2 + 253 = 258 does not. Elsewhere the name gives nothing: as the item, 3 + 254 =
  // 257 is refused, and a second one inside the first adds no further level. Two siblings at level
  // 4 each reach 3 + 1 + 253 = 257, so the first must not use up the allowance of the second.
  const struct {
    const char* label;
    std::string bytes;
    bool loads;
  } rows[] = {
      {"256 levels", nested(256, true), true},
      {"257 levels", nested(257, true), false},
      {"a million levels", nested(1000000, true), false},
      {"a million levels, never closed", nested(1000000, false), false},
      {"UTF-16", utf16(nested(257, true)), false},
      {"an encoding the parser does not know",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + nested(257, true),
       false},
      // foldwick copies an item's "info" into the item's "aggregates".
      {"an info at the limit copied under aggregates",
       path(under_item({"aggregates", "info"}), 252), true},
      {"aggregates at level 4, one level more",
       path(under_item({"aggregates", "info"}), 253), false},
      {"aggregates as the item",
       path({"petrinet", "placelist", "aggregates"}, 254), false},
      {"aggregates under info", path(under_item({"info", "aggregates"}), 252),
       false},
      {"aggregates under aggregates",
       path(under_item({"aggregates", "aggregates"}), 253), false},
      {"aggregates at level 4 twice in a row",
       "<petrinet><placelist><p>" + path({"aggregates"}, 253) +
           path({"aggregates"}, 253) + "</p></placelist></petrinet>",
       true},
      {"an Aggregates is a level",
       path(under_item({"Aggregates", "info"}), 252), false},
  };
  for (const auto& row : rows) {
    wxXmlDocument document;
    EXPECT_EQ(load_net_document(file_with(row.bytes), document), row.loads)
        << row.label;
  }
}

}  // namespace
