/*
 * Checks the two functions that turn a name into dot text. dot_id yields a complete ID, bare where
 * the table has an identifier or numeral and quoted otherwise; dot_escaped yields only the text
 * that stands between quotes. Both tests loop over tables of one row type, so a new case is a new
 * row, and a mismatch is reported with the row's label.
 */
#include "dotwick/dot_id.h"

#include <gtest/gtest.h>

namespace {

struct IdRow {
  const char* label;
  // Filled from a literal as a C string, so a plain literal with a zero byte would be cut off
  // there.
  std::string name;
  // The whole ID, quotes included, for dot_id, but only the inner text for dot_escaped.
  std::string id;
};

TEST(DotIdTest, WritesBareOnlyWhatDotReadsBack) {
  // A \x escape takes in all hex digits that follow it, so the next character of such a literal
  // must not be 0-9, a-f or A-F.
  const IdRow rows[] = {
      // Bare: identifiers and numerals as dot defines them.
      {"letters and digits", "p1", "p1"},
      {"underscore first", "_x9", "_x9"},
      {"word that only contains a keyword", "nodes", "nodes"},
      {"whole number", "12", "12"},
      {"leading zeros", "007", "007"},
      {"negative decimal", "-3.5", "-3.5"},
      {"fraction without integer part", ".5", ".5"},
      {"integer with trailing point", "1.", "1."},
      // Every byte of 128 and more is a letter to dot, valid UTF-8 or not.
      {"UTF-8 letter inside", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
      {"UTF-8 letter first", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},
      {"control character U+0085 in UTF-8", "a\xC2\x85z", "a\xC2\x85z"},
      {"Latin-1 byte, no UTF-8", "caf\xE9", "caf\xE9"},
      {"lowest such byte", "\x80", "\x80"},
      {"highest such byte", "\xFF", "\xFF"},
      // Quoted: everything else.
      {"empty name", "", "\"\""},
      {"blank", "a b", "\"a b\""},
      {"digit first, then letters", "9a", "\"9a\""},
      {"two points", "1.2.3", "\"1.2.3\""},
      {"minus alone", "-", "\"-\""},
      {"point alone", ".", "\".\""},
      {"minus and point", "-.", "\"-.\""},
      {"minus inside", "a-b", "\"a-b\""},
      {"arrow", "a->b", "\"a->b\""},
      {"angle brackets would be HTML", "<b>", "\"<b>\""},
      {"keyword node", "node", "\"node\""},
      {"keyword in capitals", "NODE", "\"NODE\""},
      {"keyword graph, mixed case", "Graph", "\"Graph\""},
      {"keyword digraph", "DiGraph", "\"DiGraph\""},
      {"keyword subgraph", "subgraph", "\"subgraph\""},
      {"keyword strict", "sTrIcT", "\"sTrIcT\""},
      {"keyword edge", "edge", "\"edge\""},
      {"double quote", "a\"b", "\"a\\\"b\""},
      {"backslash", "a\\b", "\"a\\\\b\""},
      {"trailing backslash cannot escape the closing quote", "x\\",
       "\"x\\\\\""},
      {"line feed", "l\nm", "\"l\\nm\""},
      {"backslash n stays apart from a line feed", "l\\nm", "\"l\\\\nm\""},
      {"carriage return and line feed", "c\r\nd", "\"c\\r\\nd\""},
      {"tab kept", "a\tb", "\"a\tb\""},
      {"DEL is no letter", "a\x7F", "\"a\x7F\""},
      {"digit before a non-ASCII letter", "9\xC3\xA9", "\"9\xC3\xA9\""},
      {"non-ASCII letters and a blank", "\xC3\xA9 t", "\"\xC3\xA9 t\""},
  };
  for (const IdRow& row : rows)
    EXPECT_EQ(dot_id(row.name), row.id) << row.label;
}

TEST(DotEscapedTest, EscapesOnlyQuotesBackslashesAndLineBreaks) {
  const IdRow rows[] = {
      {"plain text", "send msg", "send msg"},
      {"empty", "", ""},
      {"keyword needs nothing inside quotes", "node", "node"},
      {"double quotes", "say \"hi\"", "say \\\"hi\\\""},
      {"backslashes", "C:\\dir\\", "C:\\\\dir\\\\"},
      {"dot escapes of its own are neutralised", "\\N\\G", "\\\\N\\\\G"},
      {"line breaks", "a\r\nb\nc", "a\\r\\nb\\nc"},
      {"non-ASCII kept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const IdRow& row : rows)
    EXPECT_EQ(dot_escaped(row.name), row.id) << row.label;
}

}  // namespace
