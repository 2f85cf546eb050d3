#include "toolstart/tool_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/msgout.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

#include "toolstart/byte_log.h"
#include "toolstart/byte_text.h"
#include "toolstart/derived_names.h"
#include "toolstart/output_file.h"

namespace {

// The parser's usage and error texts quote the arguments, which we hand it as
// one character per byte; writing them back byte for byte keeps a file name
// the user can recognise whatever the locale.
class ByteStderrOutput : public wxMessageOutput {
 public:
  void Output(const wxString& text) override {
    std::string bytes = bytes_from_wx(text);
    if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }
};

// A descriptor of 0, 1 or 2 that whoever started us left closed would go to
// the next file we open, and our messages into that file. /dev/null takes
// its place; where even that cannot be opened, nothing better can be done.
void keep_standard_descriptors_taken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) return;
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool is_readable_file(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

ToolStart::ToolStart(const ToolProfile& profile) : profile_(profile) {}

ToolStart::~ToolStart() {
  if (initialized_) finish();
}

int ToolStart::begin(int argc, char** argv, wxFileName& output_file_name) {
  keep_standard_descriptors_taken();
  if (!wxInitialize()) return -1;
  initialized_ = true;
  delete wxMessageOutput::Set(new ByteStderrOutput);
  delete wxLog::SetActiveTarget(new ByteLog);
  guard_output_files_against_signals();

  std::vector<wxString> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(wx_from_bytes(argv[i]));
  std::vector<wchar_t*> wide_argv;
  for (wxString& argument : arguments)
    wide_argv.push_back(const_cast<wchar_t*>(argument.wc_str()));
  wide_argv.push_back(nullptr);

  parser_ = std::make_unique<wxCmdLineParser>(profile_.options, argc,
                                              wide_argv.data());
  parser_->SetLogo(profile_.logo);
  int parsed = parser_->Parse(true);
  if (parsed == -1) return 1;
  if (parsed != 0 || !numbers_fit_int32()) {
    std::cout << "Parsing error\n";
    return -1;
  }

  input_.Assign(parser_->GetParam(0));
  if (!input_.IsOk() || !is_readable_file(native_path(input_))) {
    std::cout << "Can't open input file\n";
    return -1;
  }

  wxString output;
  if (parser_->Found("o", &output)) {
    output_file_name.Assign(output);
    if (!output_file_name.IsOk()) std::cout << "Wrong output file name\n";
  } else {
    output_file_name =
        derived_name(input_, profile_.name_suffix, profile_.default_extension);
  }
  return kGoOn;
}

// The library reads number options as a 64-bit long; our options are 32-bit,
// so a value beyond that range is reported the way the parser reports a value
// that is no number at all.
bool ToolStart::numbers_fit_int32() {
  for (const wxCmdLineEntryDesc* row = profile_.options;
       row->kind != wxCMD_LINE_NONE; ++row) {
    if (row->type != wxCMD_LINE_VAL_NUMBER) continue;
    const char* name =
        row->shortName && *row->shortName ? row->shortName : row->longName;
    long value = 0;
    if (!parser_->Found(name, &value)) continue;
    if (value >= INT32_MIN && value <= INT32_MAX) continue;
    parser_->Usage();
    wxMessageOutput::Get()->Printf(
        "'%ld' is not a correct numeric value for option '%s'.\n", value, name);
    return false;
  }
  return true;
}

void ToolStart::take_log_switch(bool& log_enabled,
                                wxFileName& log_file_name) const {
  if (!parser_->Found("l")) return;
  log_enabled = true;
  log_file_name = derived_name(input_, "", "log");
}

bool ToolStart::found(const char* name) const { return parser_->Found(name); }

bool ToolStart::found(const char* name, std::string& value) const {
  wxString text;
  if (!parser_->Found(name, &text)) return false;
  value = bytes_from_wx(text);
  return true;
}

bool ToolStart::found(const char* name, long& value) const {
  return parser_->Found(name, &value);
}

int ToolStart::finish() {
  if (initialized_) {
    parser_.reset();
    wxUninitialize();
    initialized_ = false;
  }
  return 1;
}
