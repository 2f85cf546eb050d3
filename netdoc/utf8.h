// Conversions between the library's strings and the UTF-8 bytes in which the
// programs hold every name and text of a net document.
#ifndef NETDOC_UTF8_H_
#define NETDOC_UTF8_H_

#include <wx/string.h>

#include <string>

std::string utf8_of(const wxString& text);
wxString wx_from_utf8(const std::string& bytes);

#endif  // NETDOC_UTF8_H_
