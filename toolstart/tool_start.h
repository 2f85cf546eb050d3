// The start-up and shut-down sequence that foldwick, matwick and dotwick share.
//
// A program's main builds a ToolStart from its ToolProfile, calls begin(),
// then runs its own steps and its work, and returns finish():
//
//   ToolStart start(kProfile);
//   int status = start.begin(argc, argv, output_file_name);
//   if (status != ToolStart::kGoOn) return status;
//   ... own steps; start.take_log_switch(log_enabled, log_file_name); ...
//   return start.finish();
#ifndef TOOLSTART_TOOL_START_H_
#define TOOLSTART_TOOL_START_H_

#include <wx/cmdline.h>
#include <wx/filename.h>

#include <memory>
#include <string>

// The four values in which the programs' start-ups differ.
struct ToolProfile {
  const wxCmdLineEntryDesc* options;  // closed by a wxCMD_LINE_NONE row
  const char* logo;
  const char* default_extension;  // of a derived output name
  const char* name_suffix;        // appended to a derived output name, or ""
};

// The rows that every program's option table holds.
#define TOOLSTART_HELP_ROW                                               \
  {wxCMD_LINE_SWITCH, "h", "help", "print help message", wxCMD_LINE_VAL_NONE, \
   wxCMD_LINE_OPTION_HELP}
#define TOOLSTART_VERBOSE_ROW                                   \
  {wxCMD_LINE_SWITCH, "v", "verbose", "be verbose (not used)", \
   wxCMD_LINE_VAL_NONE, 0}
#define TOOLSTART_OUTPUT_ROW \
  {wxCMD_LINE_OPTION, "o", "output", "output file", wxCMD_LINE_VAL_STRING, 0}
#define TOOLSTART_LOG_ROW \
  {wxCMD_LINE_SWITCH, "l", "log", "make logfile", wxCMD_LINE_VAL_NONE, 0}
#define TOOLSTART_INPUT_ROW \
  {wxCMD_LINE_PARAM, NULL, NULL, "input file", wxCMD_LINE_VAL_STRING, 0}
#define TOOLSTART_END_ROW \
  {wxCMD_LINE_NONE, NULL, NULL, NULL, wxCMD_LINE_VAL_NONE, 0}

class ToolStart {
 public:
  // begin()'s answer when the program is to go on; never an exit status.
  static constexpr int kGoOn = 0;

  explicit ToolStart(const ToolProfile& profile);
  ~ToolStart();
  ToolStart(const ToolStart&) = delete;
  ToolStart& operator=(const ToolStart&) = delete;

  // Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed,
  // starts the library, parses the command line, checks that the input file
  // is readable and sets `output_file_name` (from "o", else derived from the
  // input name). Returns kGoOn, or the exit status to end the program with
  // after the message has been printed: 1 after help, -1 on failure.
  int begin(int argc, char** argv, wxFileName& output_file_name);

  // With the switch "l": sets `log_enabled` and names the log file after the
  // input with the extension "log". Without it, changes nothing.
  void take_log_switch(bool& log_enabled, wxFileName& log_file_name) const;

  // Whether the switch or option `name` (short name, else long name) was given.
  bool found(const char* name) const;
  // As above; also yields the value of a string option as bytes.
  bool found(const char* name, std::string& value) const;
  // As above for a number option; the value fits a signed 32-bit integer.
  bool found(const char* name, long& value) const;

  // The input file name. REQUIRES: begin() returned kGoOn.
  const wxFileName& input() const { return input_; }

  // Shuts the library down. Returns 1, the status of every run that got past
  // the input check.
  int finish();

 private:
  bool numbers_fit_int32();

  const ToolProfile& profile_;
  bool initialized_ = false;
  std::unique_ptr<wxCmdLineParser> parser_;
  wxFileName input_;
};

#endif  // TOOLSTART_TOOL_START_H_
