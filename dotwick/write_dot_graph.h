// Writing a net document as a dot graph.
#ifndef DOTWICK_WRITE_DOT_GRAPH_H_
#define DOTWICK_WRITE_DOT_GRAPH_H_

#include <string>

#include "dotwick/dot_options.h"

// Reads the net document at `input_path` and writes it, while reading, as a
// dot graph to the file at `output_path` (both bytes): the header, a line per
// place and per transition item, the lines of each arc item (arc_lines) and
// the closing line. Returns true when the whole document was written.
//
// The dot file is created or truncated only once the document has loaded
// with the root "petrinet". A failure in the document prints its one message
// and leaves the file with the complete lines written before it and no
// closing line. The file replaces an earlier one only once it is complete
// (OutputFile). A dot file that cannot be written is reported on standard
// error and left as it was, and one that would be the input file itself
// ("Dot file would overwrite the input file, not written\n" is printed) is
// not touched; either way the reading goes on as usual.
bool write_dot_graph(const std::string& input_path,
                     const std::string& output_path, const DotOptions& options);

#endif  // DOTWICK_WRITE_DOT_GRAPH_H_
