// The name of the transposed matrix file.
#ifndef MATWICK_TRANSPOSED_NAME_H_
#define MATWICK_TRANSPOSED_NAME_H_

#include <wx/filename.h>

// Returns `output_file_name` with "_tr" appended to its name part: before
// the last extension, or at the end when there is none. Any name, the empty
// one included, gives a name.
wxFileName transposed_name_of(const wxFileName& output_file_name);

#endif  // MATWICK_TRANSPOSED_NAME_H_
