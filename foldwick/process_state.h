// The process-wide objects of foldwick. They exist before main starts and
// are destroyed at process exit; nothing else in foldwick is global.
#ifndef FOLDWICK_PROCESS_STATE_H_
#define FOLDWICK_PROCESS_STATE_H_

#include <wx/filename.h>

#include <cstdint>

#include "foldwick/in_memory_net.h"
#include "foldwick/rule_set.h"
#include "toolstart/output_file.h"

extern wxFileName log_file_name;
// The reduction log; it replaces an earlier log only once it is complete.
extern OutputFile log_stream;
extern wxFileName output_file_name;
extern AggregationMap aggregation_map;
extern NodeMap t_map;
extern NodeMap p_map;

// The step limit of the reduction.
extern int32_t steps;
// The rules that a step may apply.
extern RuleSet rule_enabled;
extern bool log_enabled;

#endif  // FOLDWICK_PROCESS_STATE_H_
