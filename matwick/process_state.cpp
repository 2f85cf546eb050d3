#include "matwick/process_state.h"

// Defined in the order in which they are to be constructed.
wxFileName output_file_name;
wxFileName transposed_file_name;
wxFileName log_file_name;
bool log_enabled;
