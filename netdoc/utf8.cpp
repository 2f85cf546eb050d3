/*
 * Passes explicit lengths in both directions, so text is not cut at a zero byte.
 */
#include "netdoc/utf8.h"

std::string utf8_of(const wxString& text) {
  const wxScopedCharBuffer buffer = text.utf8_str();
  return std::string(buffer.data(), buffer.length());
}

wxString wx_from_utf8(const std::string& bytes) {
  return wxString::FromUTF8(bytes.data(), bytes.size());
}
