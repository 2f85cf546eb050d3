// The tools' log target: messages on standard error with a file name in
// them exactly as the user gave it.
//
// A name is put into a message with wx_escaped_from_bytes
// (toolstart/byte_text.h); this target writes the escapes back as the bytes
// they stand for, so a name that is not UTF-8 reads the same as on the
// command line, whatever the locale.
#ifndef TOOLSTART_BYTE_LOG_H_
#define TOOLSTART_BYTE_LOG_H_

#include <wx/log.h>

#include <cstdio>

class ByteLog : public wxLog {
 public:
  // Writes to `out`, which must stay open while the target is in use.
  explicit ByteLog(FILE* out = stderr) : out_(out) {}

 protected:
  // Writes `message`, already formatted by the library (clock, level, the
  // system's reason), as bytes_from_wx_escaped gives it, with a line end
  // added where it lacks one, and flushes it.
  void DoLogText(const wxString& message) override;

 private:
  FILE* out_;
};

#endif  // TOOLSTART_BYTE_LOG_H_
