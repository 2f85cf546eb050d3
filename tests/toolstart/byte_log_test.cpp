/*
 * Checks byte for byte what ByteLog writes for logged messages. written() makes a new target on a
 * temporary file, either ByteLog or the library's wxLogStderr, has wx log into it while the given
 * function runs, and reads the file back. Names passed through wx_escaped_from_bytes() must come
 * out as their original bytes, and other messages as the library writes them. The active target
 * and the time stamp format are global to wx, so written() puts both back before it returns.
 */
#include "toolstart/byte_log.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "toolstart/byte_text.h"

namespace {

enum class Target { kByteLog, kLibrary };

// What `target` writes for what `log` logs. With `stamped` false the time
// stamp is left out, so that two runs can be compared byte for byte.
std::string written(Target target, const std::function<void()>& log,
                    bool stamped = false) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file";
  wxLog* sink = target == Target::kByteLog
                    ? static_cast<wxLog*>(new ByteLog(file))
                    : new wxLogStderr(file);
  wxLog* previous = wxLog::SetActiveTarget(sink);
  // Disabling the time stamp clears the global format, so it is saved first and can be set again
  // after the run.
  const wxString stamp = wxLog::GetTimestamp();
  if (!stamped) wxLog::DisableTimestamp();
  log();
  wxLog::SetTimestamp(stamp);
  // The old target goes back before the sink is deleted; otherwise wx would hold a pointer to a
  // deleted target. The file is closed last, as the sink writes to it.
  wxLog::SetActiveTarget(previous);
  delete sink;
  std::string bytes;
  std::rewind(file);
  // fgetc() returns an int so that the byte 0xFF differs from EOF; in a char the two could not be
  // told apart.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

std::string open_failure(const std::string& path) {
  return written(Target::kByteLog, [&] {
    // wxLogSysError() adds the last system error to the message, so errno is set here, after
    // written() has opened its file.
    errno = ENOENT;
    wxLogSysError("can't open file '%s'", wx_escaped_from_bytes(path));
  });
}

TEST(ByteLogTest, FileNamesComeOutAsGiven) {
  // The literal with 0xFF is split because a hex escape takes every hex digit that follows, and
  // "b" is one.
  const struct {
    const char* row;
    std::string path;
  } kRows[] = {
      {"ascii", "nodir/out.dot"},
      {"utf-8", "nodir/Z\xC3\xBCrich.dot"},
      {"byte 0xff",
       "nodir/a\xFF"
       "b.dot"},
      {"latin-1", "nodir/Z\xFCrich.dot"},
      {"lone lead byte", "nodir/\xC3"},
      {"truncated sequence", "nodir/\xE2\x82.dot"},
      {"encoded escape", "nodir/\xED\xB3\xBF.dot"},
      {"utf-8 and raw bytes mixed", "n\xC3\xB6\xFF/\xE9t\xC3\xA9\xF0\x9F.dot"},
  };
  // The wording comes from strerror() because it may differ between C libraries.
  const std::string reason =
      std::string(" (error 2: ") + std::strerror(ENOENT) + ")\n";
  for (const auto& row : kRows)
    EXPECT_EQ(open_failure(row.path),
              "Error: can't open file '" + row.path + "'" + reason)
        << row.row;
}

// Without escapes in it, a message comes out as the library's own target
// writes it.
TEST(ByteLogTest, OtherMessagesComeOutAsTheLibraryWritesThem) {
  const struct {
    const char* row;
    // A function and not a finished text, as each row is logged twice, once per target. Rows with
    // a system error set errno themselves so that both runs report the same one.
    std::function<void()> log;
  } kRows[] = {
      {"ascii error", [] { wxLogError("No transitionlist found"); }},
      {"system error",
       [] {
         errno = EACCES;
         wxLogSysError("can't write file '%s'", "out.dot");
       }},
      {"xml error beyond latin-1",
       [] {
         wxLogError("XML parsing error: '%s' at line %d",
                    wxString::FromUTF8("\xCE\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"
                                       " \xE4\xB8\xAD"),
                    3);
       }},
      {"name carried one character per byte",
       [] { wxLogError("'%s'", wx_from_bytes("Z\xFCrich\xFF")); }},
      {"surrogate that is no escape",
       [] { wxLogError("'%s'", wxString(wxUniChar(0xD800u))); }},
      {"line end given", [] { wxLogError("ends a line\n"); }},
      {"empty", [] { wxLogMessage(""); }},
      {"warning and message",
       [] {
         wxLogWarning("careful");
         wxLogMessage("done");
       }},
  };
  for (const auto& row : kRows) {
    const std::string library = written(Target::kLibrary, row.log);
    // Two empty outputs would compare equal and prove nothing.
    EXPECT_NE(library, "") << row.row;
    EXPECT_EQ(written(Target::kByteLog, row.log), library) << row.row;
  }
}

// The clock as the library writes it, "HH:MM:SS: ", before the level.
TEST(ByteLogTest, KeepsTheClock) {
  const std::string text = written(
      Target::kByteLog,
      [] { wxLogError("'%s'", wx_escaped_from_bytes("a\xFF")); },
      /*stamped=*/true);
  const std::string clock = "00:00:00: ";
  ASSERT_GT(text.size(), clock.size()) << text;
  for (size_t i = 0; i < clock.size(); ++i) {
    // A '0' in the pattern stands for any digit; the other characters must match exactly.
    if (clock[i] == '0')
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
    else
      EXPECT_EQ(text[i], clock[i]) << text;
  }
  EXPECT_EQ(text.substr(clock.size()), "Error: 'a\xFF'\n");
}

}  // namespace
