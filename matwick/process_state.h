// The process-wide objects of matwick. They exist before main starts and are
// destroyed at process exit; the net itself lives only inside the work.
#ifndef MATWICK_PROCESS_STATE_H_
#define MATWICK_PROCESS_STATE_H_

#include <wx/filename.h>

extern wxFileName output_file_name;
extern wxFileName transposed_file_name;
// Set by the switch "l"; matwick keeps no log, so nothing reads them.
extern wxFileName log_file_name;
extern bool log_enabled;

#endif  // MATWICK_PROCESS_STATE_H_
