#include "toolstart/byte_log.h"

#include <string>

#include "toolstart/byte_text.h"

// The library's own target converts through the C library's locale, which
// stays "C" because nothing here calls setlocale, and falls back to UTF-8 for
// any text beyond ASCII. Writing UTF-8 ourselves keeps every other message as
// it was; only the escapes differ. The line end is added as the library
// adds it, only where the message lacks one, and each message is flushed so
// that it keeps its place among what the program writes to standard output.
void ByteLog::DoLogText(const wxString& message) {
  std::string bytes = bytes_from_wx_escaped(message);
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}
