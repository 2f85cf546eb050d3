/*
 * Checks the conversion between bytes and wxString in both directions. Valid UTF-8 becomes its
 * characters, and any other byte b becomes the lone surrogate 0xDC00 + b, between 0xDC80 and
 * 0xDCFF, which valid UTF-8 can never yield. One table serves for decoding and for the way back,
 * generated short strings widen the round trip, and the last test converts text that was never
 * decoded from bytes.
 */
#include "toolstart/byte_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Numbers compare exactly and can be printed on failure, which lone surrogates as text could not.
std::vector<unsigned int> code_points(const wxString& text) {
  std::vector<unsigned int> codes;
  for (wxUniChar c : text) codes.push_back(c.GetValue());
  return codes;
}

struct EscapeRow {
  const char* row;
  std::string bytes;
  std::vector<unsigned int> text;
};

// A sequence that breaks off is escaped byte by byte: in E2 82 'x' the third byte is no
// continuation, so the result is 0xDC00 + 0xE2 = 0xDCE2, then 0xDC82, and 'x' stays a character.
// ED B3 BF would decode to 0xDCFF, the escape of the byte FF; taken as a character, it would come
// back as one byte instead of three.
const EscapeRow kEscapeRows[] = {
    {"ascii",
     "nodir/out.dot",
     {'n', 'o', 'd', 'i', 'r', '/', 'o', 'u', 't', '.', 'd', 'o', 't'}},
    {"empty", "", {}},
    {"nul inside", std::string("a\0b", 3), {'a', 0, 'b'}},
    {"two-byte utf-8", "Z\xC3\xBCrich", {'Z', 0xFC, 'r', 'i', 'c', 'h'}},
    {"three-byte utf-8", "\xE2\x82\xAC", {0x20AC}},
    {"four-byte utf-8", "\xF0\x9F\x98\x80", {0x1F600}},
    {"largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    {"byte 0xff",
     "a\xFF"
     "b",
     {'a', 0xDCFF, 'b'}},
    {"latin-1 name", "Z\xFCrich", {'Z', 0xDCFC, 'r', 'i', 'c', 'h'}},
    {"lone lead byte at the end", "a\xC3", {'a', 0xDCC3}},
    {"lead byte before ascii", "\xC3(", {0xDCC3, '('}},
    {"lone continuation byte", "\x80", {0xDC80}},
    {"truncated three-byte", "\xE2\x82x", {0xDCE2, 0xDC82, 'x'}},
    {"truncated four-byte before utf-8",
     "\xF0\x9F\x98\xC3\xBC",
     {0xDCF0, 0xDC9F, 0xDC98, 0xFC}},
    {"utf-8 and raw bytes mixed",
     "Z\xC3\xBCrich\xFF/\xE9t\xC3\xA9.dot",
     {'Z', 0xFC, 'r', 'i', 'c', 'h', 0xDCFF, '/', 0xDCE9, 't', 0xE9, '.', 'd',
      'o', 't'}},
    // Taken as characters, these would be ambiguous or no characters at all.
    {"encoded escape U+DCFF", "\xED\xB3\xBF", {0xDCED, 0xDCB3, 0xDCBF}},
    {"encoded surrogate U+D800", "\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},
    {"overlong slash", "\xC0\xAF", {0xDCC0, 0xDCAF}},
    {"overlong three-byte slash", "\xE0\x80\xAF", {0xDCE0, 0xDC80, 0xDCAF}},
    {"overlong four-byte",
     "\xF0\x8F\xBF\xBF",
     {0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
    {"lead byte 0xf5", "\xF5\x80", {0xDCF5, 0xDC80}},
};

TEST(EscapedTextTest, DecodesUtf8AndEscapesEveryOtherByte) {
  for (const EscapeRow& row : kEscapeRows)
    EXPECT_EQ(code_points(wx_escaped_from_bytes(row.bytes)), row.text)
        << row.row;
}

TEST(EscapedTextTest, RowsComeBackAsTheirBytes) {
  for (const EscapeRow& row : kEscapeRows)
    EXPECT_EQ(bytes_from_wx_escaped(wx_escaped_from_bytes(row.bytes)),
              row.bytes)
        << row.row;
}

// Every string of up to four bytes from the bytes where UTF-8 changes its
// mind: lead and continuation ranges, their edges, and what is never valid.
TEST(EscapedTextTest, EveryShortSequenceComesBackAsItsBytes) {
  // The length of 20 is given because the first byte is zero and would end a C string.
  const std::string alphabet(
      "\x00\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xED\xEF\xF0"
      "\xF4\xF5\xFF",
      20);
  std::vector<std::string> strings = {""};
  for (int length = 1; length <= 4; ++length) {
    // The longer strings are collected apart, since inserting into `strings` during the loop would
    // invalidate its iterators. Only strings of the previous length are extended, so none is made
    // twice; the total is 1 + 20 + 400 + 8000 + 160000 = 168421.
    std::vector<std::string> longer;
    for (const std::string& start : strings)
      if (start.size() == static_cast<size_t>(length - 1))
        for (char byte : alphabet) longer.push_back(start + byte);
    strings.insert(strings.end(), longer.begin(), longer.end());
  }
  int failures = 0;
  for (const std::string& bytes : strings) {
    if (bytes_from_wx_escaped(wx_escaped_from_bytes(bytes)) == bytes) continue;
    ADD_FAILURE() << ::testing::PrintToString(bytes);
    // Ten examples are enough; a broken conversion could otherwise report many thousands.
    if (++failures == 10) break;
  }
}

// Text that did not come from wx_escaped_from_bytes comes out as the
// library writes it: UTF-8, a surrogate other than an escape as three bytes.
TEST(EscapedTextTest, OtherTextComesOutAsUtf8) {
  // The rows surround the range of the escapes: 0xDC80 and 0xDCFF become the single bytes 80 and
  // FF, while 0xDC7F and 0xDD00 just outside it take three bytes each. The character U+00FC gives
  // C3 BC, unlike the escape 0xDCFC, which stands for the byte FC.
  const struct {
    const char* row;
    std::vector<unsigned int> text;
    std::string bytes;
  } kRows[] = {
      {"latin-1 range", {'Z', 0xFC, 0xFF}, "Z\xC3\xBC\xC3\xBF"},
      {"beyond latin-1",
       {0x3A9, 0x20AC, 0x1F600},
       "\xCE\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"high surrogate", {0xD800}, "\xED\xA0\x80"},
      {"below the escapes", {0xDC7F}, "\xED\xB1\xBF"},
      {"escape edges", {0xDC80, 0xDCFF}, "\x80\xFF"},
      {"above the escapes", {0xDD00}, "\xED\xB4\x80"},
  };
  for (const auto& row : kRows) {
    wxString text;
    for (unsigned int code : row.text) text += wxUniChar(code);
    EXPECT_EQ(bytes_from_wx_escaped(text), row.bytes) << row.row;
  }
}

}  // namespace
