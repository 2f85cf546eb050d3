// Output and log file names derived from the input file name.
#ifndef TOOLSTART_DERIVED_NAMES_H_
#define TOOLSTART_DERIVED_NAMES_H_

#include <wx/filename.h>

// Returns `input` with `suffix` appended to its name part and its extension
// set to `extension`, replacing any extension it had. The directory stays.
// A dot that begins the last path component starts no extension: ".net"
// gives ".net<suffix>.<extension>".
wxFileName derived_name(const wxFileName& input, const char* suffix,
                        const char* extension);

#endif  // TOOLSTART_DERIVED_NAMES_H_
