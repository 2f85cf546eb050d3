/*
 * Reads an arc's weight with a strict parse, so that text such as "3x" or "" gives 1, while zero
 * and negative numbers are returned as read.
 */
#include "netdoc/multiplicity.h"

#include "netdoc/find_attribute.h"

bool parse_int32(const std::string& text, int32_t& number) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    // Tested after each digit, so the 64-bit product cannot overflow. The extra 1 admits
    // -2147483648; a positive 2147483648 is refused below.
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return false;
  number = static_cast<int32_t>(value);
  return true;
}

int32_t multiplicity_of(const wxXmlNode* arc) {
  std::string text;
  int32_t number = 1;
  if (find_attribute(arc, "multiplicity", text) && parse_int32(text, number))
    return number;
  return 1;
}
