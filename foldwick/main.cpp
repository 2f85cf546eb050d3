#include <iostream>

#include "foldwick/options.h"
#include "foldwick/process_state.h"
#include "foldwick/read_net.h"
#include "foldwick/reduction_engine.h"
#include "foldwick/write_reduced_net.h"
#include "toolstart/byte_text.h"
#include "toolstart/same_file.h"
#include "toolstart/tool_start.h"

namespace {

const wxCmdLineEntryDesc kOptions[] = {
    TOOLSTART_HELP_ROW,
    TOOLSTART_VERBOSE_ROW,
    TOOLSTART_OUTPUT_ROW,
    TOOLSTART_LOG_ROW,
    {wxCMD_LINE_OPTION, "", "rules",
     "allowed reducing rules ([ABCDEF], default all)", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, "", "steps", "make only given number of steps",
     wxCMD_LINE_VAL_NUMBER, 0},
    TOOLSTART_INPUT_ROW,
    TOOLSTART_END_ROW,
};

const ToolProfile kProfile = {
    kOptions,
    "This program tries to reduce Petri net according to given "
    "transformations. (foldwick 0.1, by Tovrin)",
    "xml", "_reduced"};

void read_rule_options(const ToolStart& start) {
  std::string letters;
  rule_enabled = start.found("rules", letters) ? rules_from_letters(letters)
                                               : RuleSet::all();
  long limit = 0;
  steps = start.found("steps", limit) ? static_cast<int32_t>(limit) : 2000000;
}

// The log must never replace the net we are about to read, nor, put in place
// at the end of the run, the reduced net.
void open_reduction_log(const wxFileName& input) {
  if (!log_enabled) return;
  const std::string path = native_path(log_file_name);
  if (same_file(path, native_path(input))) {
    std::cout << "Log file would overwrite the input file, no log written\n";
    log_enabled = false;
    return;
  }
  if (same_file(path, native_path(output_file_name))) {
    std::cout << "Log file would overwrite the output file, no log written\n";
    log_enabled = false;
    return;
  }
  if (!log_stream.open(path)) log_enabled = false;
}

}  // namespace

int main(int argc, char** argv) {
  ToolStart start(kProfile);
  const int status = start.begin(argc, argv, output_file_name);
  if (status != ToolStart::kGoOn) return status;
  read_rule_options(start);
  start.take_log_switch(log_enabled, log_file_name);
  open_reduction_log(start.input());

  const NetMaps net{p_map, t_map, aggregation_map};
  if (read_net(native_path(start.input()), net)) {
    // The writer reads the reduced net from the engine; copying it back into
    // the maps first would only cost time and memory.
    ReductionEngine reduced(net);
    reduced.run(rule_enabled, steps,
                log_enabled ? &log_stream.stream() : nullptr);
    write_reduced_net(native_path(start.input()), native_path(output_file_name),
                      reduced);
  }
  // Also after a failed read: the log of this run is then empty.
  log_stream.commit();
  return start.finish();
}
