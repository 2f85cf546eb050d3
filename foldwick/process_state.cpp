#include "foldwick/process_state.h"

// Defined in the order in which they are to be constructed.
wxFileName log_file_name;
OutputFile log_stream;
wxFileName output_file_name;
AggregationMap aggregation_map;
NodeMap t_map;
NodeMap p_map;

int32_t steps;
RuleSet rule_enabled;
bool log_enabled;
