// The process-wide objects of dotwick. They exist before main starts and are
// destroyed at process exit; nothing else in dotwick is global.
#ifndef DOTWICK_PROCESS_STATE_H_
#define DOTWICK_PROCESS_STATE_H_

#include <wx/filename.h>

#include "dotwick/dot_options.h"

extern wxFileName output_file_name;
// Set with the switch "l" and never read: dotwick writes no log.
extern wxFileName log_file_name;
extern bool log_enabled;
extern DotOptions dot_options;

#endif  // DOTWICK_PROCESS_STATE_H_
