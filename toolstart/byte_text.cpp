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
