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

// Returns `bytes` as text to show in a message, such as a file name as the
// user gave it: valid UTF-8 decoded to its characters, every other byte b as
// the lone surrogate U+DC00+b. No valid UTF-8 decodes to such a surrogate, so
// the bytes stay recoverable. The library's own conversions write each
// surrogate as three bytes; only ByteLog (toolstart/byte_log.h) writes them
// back as the bytes. Not for file system paths: use wx_from_bytes.
wxString wx_escaped_from_bytes(const std::string& bytes);

// Returns `text` as UTF-8, except that each surrogate U+DC80..U+DCFF is the
// byte it stands for, so that it inverts wx_escaped_from_bytes. Any other
// surrogate is written as three bytes, as the library writes it.
std::string bytes_from_wx_escaped(const wxString& text);

#endif  // TOOLSTART_BYTE_TEXT_H_
