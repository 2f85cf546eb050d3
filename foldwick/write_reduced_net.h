// Writing the reduced net document.
#ifndef FOLDWICK_WRITE_REDUCED_NET_H_
#define FOLDWICK_WRITE_REDUCED_NET_H_

#include <ctime>
#include <string>

#include "foldwick/reduction_engine.h"

// Returns `moment` in local time as "MM/DD/YY HH:MM:SS", whatever the locale.
std::string generation_date(std::time_t moment);

// Prints the numbers of places and transitions of `net` (as the sizes of
// p_map and t_map), reads the input document at `input_path` again and saves
// at `output_path` (bytes) a net document with a copy of the input item of
// every place and transition of `net`, an "aggregates" element under each
// that absorbed others, and the arcs out of every node. Prints the names of
// the aggregation sets of transitions that absorbed others. Returns true when
// the document was handed to the save; false after a message on standard
// output, and then no file is touched.
bool write_reduced_net(const std::string& input_path,
                       const std::string& output_path,
                       const ReductionEngine& net);

#endif  // FOLDWICK_WRITE_REDUCED_NET_H_
