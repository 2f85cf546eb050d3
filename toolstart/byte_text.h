// Byte-exact text inside wxString.
//
// Command-line arguments and file names are bytes, and a user may hand us a
// name that is not valid in the current locale (or not valid UTF-8 at all).
// Carrying them through the library as ISO-8859-1, one character per byte,
// keeps every byte: the library only ever splits them on ASCII separators.
#ifndef TOOLSTART_BYTE_TEXT_H_
#define TOOLSTART_BYTE_TEXT_H_

#include <wx/filename.h>
#include <wx/string.h>

#include <string>

// Returns a wxString with one character per byte of `bytes`.
wxString wx_from_bytes(const std::string& bytes);

// Inverse of wx_from_bytes. REQUIRES: every character of `text` is below 256.
std::string bytes_from_wx(const wxString& text);

// Returns the full path of `name` as the bytes to hand to the file system.
std::string native_path(const wxFileName& name);

#endif  // TOOLSTART_BYTE_TEXT_H_
