// Names are ordered byte by byte as unsigned values, the shorter first when
// one is a prefix of the other. Every ordered collection of names holds them
// as std::string with its default order; these cases pin that this order is
// the one the net document prescribes, bytes of 128 and more included, which
// a signed char comparison or a locale collation would break.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct OrderRow {
  std::string before;
  std::string after;
};

const OrderRow kRows[] = {
    {"p", "p1"},  // prefix first
    {"", "p"},    // the empty name before every other
    {"p1", "p10"},
    {"p10", "p2"},
    {"P2", "p1"},   // capitals before small letters, whatever follows
    {" p1", "p1"},  // a blank is a byte like any other
    {"p1", "p1 "},
    {"z", "\x80"},        // bytes >= 128 after every ASCII byte
    {"~~~", "\xC3\xA9"},  // UTF-8 é after ASCII
    {"\x7F", "\xFF"},
    {"\xC3\xA9", "\xE2\x82\xAC"},       // é before €: code point order
    {std::string("a\0b", 3), "a\x01"},  // a zero byte is an ordinary byte
};

TEST(NameOrderTest, ComparesBytesAsUnsigned) {
  for (const OrderRow& row : kRows) {
    EXPECT_TRUE(row.before < row.after) << row.before << " < " << row.after;
    EXPECT_FALSE(row.after < row.before) << row.after << " < " << row.before;
  }
}

TEST(NameOrderTest, OrderedSetWalksInNameOrder) {
  const std::set<std::string> names = {"p2", "\xC3\xA9", "P2", "p10",
                                       "p",  "p1",       "",   "\xFF"};
  const std::vector<std::string> walked(names.begin(), names.end());
  const std::vector<std::string> expected = {"",    "P2", "p",        "p1",
                                             "p10", "p2", "\xC3\xA9", "\xFF"};
  EXPECT_EQ(walked, expected);
}

}  // namespace
