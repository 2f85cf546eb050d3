/*
 * Checks that find_attribute finds an XML attribute by its exact name and hands its value back as
 * UTF-8. One table of names runs against a shared arc element, another against nodes without
 * attributes, null included. Both preset the output string to a marker, so a miss must return
 * false and also leave the string untouched.
 */
#include "netdoc/find_attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "netdoc/utf8.h"

namespace {

struct LookupRow {
  const char* label;
  const char* wanted;
  bool found;
  const char* value;  // the value afterwards; "unchanged" when not found
};

// An arc item as a program can build it: "from" twice, names that differ
// only in case, an empty value and a value beyond ASCII.
class FindAttributeTest : public ::testing::Test {
 protected:
  FindAttributeTest() : arc_(wxXML_ELEMENT_NODE, "edge") {
    arc_.AddAttribute("from", "p1");
    arc_.AddAttribute("to", "t1");
    arc_.AddAttribute("from", "p2");
    arc_.AddAttribute("Multiplicity", "7");
    // Empty but present: its row expects true and "", not a miss.
    arc_.AddAttribute("multiplicity", "");
    // wxString would read a plain char literal in the current locale's encoding, hence the
    // explicit conversion. The escape \xA4 ends before "m", which is no hex digit.
    arc_.AddAttribute(wx_from_utf8("n\xC3\xA4me"), "wx");
    arc_.AddAttribute("label", wx_from_utf8("caf\xC3\xA9"));
  }
  wxXmlNode arc_;
};

TEST_F(FindAttributeTest, FindsFirstExactMatch) {
  const LookupRow rows[] = {
      {"first of two same-named", "from", true, "p1"},
      {"second attribute", "to", true, "t1"},
      {"capital letter is another name", "Multiplicity", true, "7"},
      {"small letters find their own", "multiplicity", true, ""},
      {"no such attribute", "name", false, "unchanged"},
      {"case differs from every attribute", "TO", false, "unchanged"},
      {"prefix of a name", "fro", false, "unchanged"},
      {"longer than a name", "from ", false, "unchanged"},
      {"empty name", "", false, "unchanged"},
      {"non-ASCII attribute name", "n\xC3\xA4me", true, "wx"},
      {"value comes back as UTF-8", "label", true, "caf\xC3\xA9"},
  };
  for (const LookupRow& row : rows) {
    // Set anew for each row, so that an earlier row's value cannot pass for this one's.
    std::string value = "unchanged";
    EXPECT_EQ(find_attribute(&arc_, row.wanted, value), row.found) << row.label;
    EXPECT_EQ(value, row.value) << row.label;
  }
}

TEST(FindAttributeNodeTest, NodesWithoutAttributesGiveFalse) {
  // The name looked up is this node's content, which must not count as an attribute.
  wxXmlNode text(wxXML_TEXT_NODE, "text", "name");
  wxXmlNode comment(wxXML_COMMENT_NODE, "comment", "name=\"x\"");
  wxXmlNode bare(wxXML_ELEMENT_NODE, "place");
  const struct {
    const char* label;
    const wxXmlNode* node;
  } rows[] = {
      {"null node", nullptr},
      {"text node", &text},
      {"comment node", &comment},
      {"element without attributes", &bare},
  };
  for (const auto& row : rows) {
    std::string value = "unchanged";
    EXPECT_FALSE(find_attribute(row.node, "name", value)) << row.label;
    EXPECT_EQ(value, "unchanged") << row.label;
  }
}

}  // namespace
