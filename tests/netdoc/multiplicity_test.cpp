#include "netdoc/multiplicity.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct MultiplicityRow {
  const char* value;
  int32_t multiplicity;
};

const MultiplicityRow kRows[] = {
    // Numbers that run to the end of the value and fit 32 bits.
    {"3", 3},
    {" 3", 3},
    {"\t\n\v\f\r3", 3},
    {"+3", 3},
    {"007", 7},
    {"0", 0},
    {"-0", 0},
    {"-2", -2},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"000000000000002147483647", 2147483647},
    // Everything else counts as 1.
    {"3 ", 1},
    {"3.0", 1},
    {"0x10", 1},
    {"abc", 1},
    {"3a", 1},
    {"2147483648", 1},
    {"-2147483649", 1},
    {"99999999999999999999999", 1},
    {"", 1},
    {" ", 1},
    {"+", 1},
    {"-", 1},
    {"+-3", 1},
    {"- 3", 1},
    {"\xC2\xA0"
     "3",
     1},                  // a no-break space is no white space here
    {"\xEF\xBC\x93", 1},  // a full-width digit is no digit
};

TEST(MultiplicityTest, ReadsAttributeValue) {
  for (const MultiplicityRow& row : kRows) {
    wxXmlNode arc(wxXML_ELEMENT_NODE, "edge");
    arc.AddAttribute("from", "p");
    arc.AddAttribute("multiplicity", wxString::FromUTF8(row.value));
    EXPECT_EQ(multiplicity_of(&arc), row.multiplicity)
        << "value \"" << row.value << "\"";
  }
}

TEST(MultiplicityTest, MissingAttributeCountsOne) {
  wxXmlNode arc(wxXML_ELEMENT_NODE, "edge");
  arc.AddAttribute("from", "p");
  arc.AddAttribute("Multiplicity", "5");  // another name
  EXPECT_EQ(multiplicity_of(&arc), 1);
  EXPECT_EQ(multiplicity_of(nullptr), 1);
}

TEST(MultiplicityTest, FirstOfTwoAttributesCounts) {
  wxXmlNode arc(wxXML_ELEMENT_NODE, "edge");
  arc.AddAttribute("multiplicity", "x");
  arc.AddAttribute("multiplicity", "4");
  EXPECT_EQ(multiplicity_of(&arc), 1);
}

}  // namespace
