// Reading a net document into the in-memory net.
#ifndef FOLDWICK_READ_NET_H_
#define FOLDWICK_READ_NET_H_

#include <string>

#include "foldwick/in_memory_net.h"

// Loads the net document at `input_path` (bytes) and fills `net`: an
// aggregation set {name} for every declared place and transition, and the
// neighbour multisets of every node that is an end of an arc unit. An arc of
// multiplicity 0 or less has no unit. Returns true when the document was read
// whole and the net is consistent; false after one message on standard
// output. REQUIRES: the maps of `net` are empty.
bool read_net(const std::string& input_path, NetMaps net);

#endif  // FOLDWICK_READ_NET_H_
