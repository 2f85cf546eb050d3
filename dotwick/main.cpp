/*
 * Runs the command line tool: ToolStart begins with the arguments, the label switches are copied
 * into dot_options, and write_dot_graph then does the conversion. The exit status comes from begin
 * when it does not return kGoOn, otherwise from finish.
 */
#include "dotwick/process_state.h"
#include "dotwick/write_dot_graph.h"
#include "toolstart/byte_text.h"
#include "toolstart/tool_start.h"

namespace {

// The four label switches have no short form. Their long names must match the strings in
// read_label_switches, and the end row must stay last because it closes the table.
const wxCmdLineEntryDesc kOptions[] = {
    TOOLSTART_HELP_ROW,
    TOOLSTART_VERBOSE_ROW,
    TOOLSTART_LOG_ROW,
    TOOLSTART_OUTPUT_ROW,
    {wxCMD_LINE_SWITCH, "", "aggregation",
     "include aggregation information for transitions", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "", "place_aggregation",
     "include aggregation information for places", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "", "event", "include event information",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "", "file", "include file information (not used)",
     wxCMD_LINE_VAL_NONE, 0},
    TOOLSTART_INPUT_ROW,
    TOOLSTART_END_ROW,
};

const ToolProfile kProfile = {
    kOptions,
    "This program converts Petri net from xml representation to dot format. "
    "(dotwick 0.1, by Tovrin)",
    "dot", ""};

void read_label_switches(const ToolStart& start) {
  dot_options.aggregation = start.found("aggregation");
  dot_options.place_aggregation = start.found("place_aggregation");
  dot_options.event = start.found("event");
  dot_options.file = start.found("file");
}

}  // namespace

int main(int argc, char** argv) {
  ToolStart start(kProfile);
  const int status = start.begin(argc, argv, output_file_name);
  // Leaving here happens before the switches are read and before write_dot_graph can touch the
  // output file.
  if (status != ToolStart::kGoOn) return status;
  start.take_log_switch(log_enabled, log_file_name);
  // The options must be filled before the call below, since they decide the label of each line as
  // it is written.
  read_label_switches(start);
  write_dot_graph(native_path(start.input()), native_path(output_file_name),
                  dot_options);
  return start.finish();
}
