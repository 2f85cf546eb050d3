#include "toolstart/byte_text.h"

wxString wx_from_bytes(const std::string& bytes) {
  wxString text;
  text.reserve(bytes.size());
  // A wxUniChar built from a char type would decode it in the current locale;
  // built from an unsigned int it is the code point itself.
  for (unsigned char byte : bytes)
    text += wxUniChar(static_cast<unsigned int>(byte));
  return text;
}

std::string bytes_from_wx(const wxString& text) {
  std::string bytes;
  bytes.reserve(text.length());
  for (wxUniChar c : text) bytes += static_cast<char>(c.GetValue() & 0xFF);
  return bytes;
}

std::string native_path(const wxFileName& name) {
  return bytes_from_wx(name.GetFullPath());
}

namespace {

constexpr unsigned int kEscapeBase = 0xDC00;

// Returns the length of the valid UTF-8 sequence at the start of
// [begin, end) and sets `code` to its code point, or returns 0 when none
// starts there. Overlong forms, encoded surrogates and code points beyond
// U+10FFFF are not valid: an encoded U+DCFF taken as valid would come back
// out of the log as the byte 0xFF instead of its own three bytes.
size_t utf8_sequence(const unsigned char* begin, const unsigned char* end,
                     unsigned int& code) {
  const unsigned char lead = *begin;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - begin) < length) return 0;
  if (begin[1] < low || begin[1] > high) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((begin[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (begin[i] & 0x3F);
  }
  return length;
}

void append_utf8(unsigned int code, std::string& bytes) {
  // No decoding yields such a value; the library's own conversion stops on
  // it with an assertion.
  if (code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | code >> 6);
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | code >> 12);
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | code >> 18);
    bytes += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

wxString wx_escaped_from_bytes(const std::string& bytes) {
  wxString text;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = at + bytes.size();
  while (at < end) {
    unsigned int code;
    const size_t length = utf8_sequence(at, end, code);
    // Only the first byte of a broken sequence is escaped: the next may
    // start a valid one, as after a truncated sequence.
    if (length == 0) {
      code = kEscapeBase + *at;
      ++at;
    } else {
      at += length;
    }
    text += wxUniChar(code);
  }
  return text;
}

std::string bytes_from_wx_escaped(const wxString& text) {
  std::string bytes;
  bytes.reserve(text.length());
  for (wxUniChar c : text) {
    const unsigned int code = c.GetValue();
    if (code >= kEscapeBase + 0x80 && code <= kEscapeBase + 0xFF)
      bytes += static_cast<char>(code - kEscapeBase);
    else
      append_utf8(code, bytes);
  }
  return bytes;
}
