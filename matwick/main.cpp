/*
 * Takes the command line through ToolStart, derives the second output name from the first, then
 * turns the input net into two matrix files; a status other than kGoOn ends the run before that
 * work.
 */
#include "matwick/process_state.h"
#include "matwick/transposed_name.h"
#include "matwick/write_incidence_matrices.h"
#include "toolstart/byte_text.h"
#include "toolstart/tool_start.h"

namespace {

const wxCmdLineEntryDesc kOptions[] = {
    TOOLSTART_HELP_ROW,   TOOLSTART_VERBOSE_ROW, TOOLSTART_LOG_ROW,
    TOOLSTART_OUTPUT_ROW, TOOLSTART_INPUT_ROW,   TOOLSTART_END_ROW,
};

const ToolProfile kProfile = {
    kOptions,
    "This program converts Petri net from xml representation to it's "
    "incidence matrixes. (matwick 0.1, by Tovrin)",
    "txt", ""};

}  // namespace

int main(int argc, char** argv) {
  ToolStart start(kProfile);
  const int status = start.begin(argc, argv, output_file_name);
  if (status != ToolStart::kGoOn) return status;
  // Must come after begin, which is handed output_file_name: the result is a separate name that
  // later changes would not reach.
  transposed_file_name = transposed_name_of(output_file_name);
  start.take_log_switch(log_enabled, log_file_name);

  write_incidence_matrices(native_path(start.input()),
                           native_path(output_file_name),
                           native_path(transposed_file_name));
  return start.finish();
}
