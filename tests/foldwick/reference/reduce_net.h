// The reduction driver over the scanning rules: the reference for
// foldwick's reduce_net.
#ifndef TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
#define TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_

#include "foldwick/in_memory_net.h"
#include "foldwick/reduce_net.h"

namespace reference {

// As ::reduce_net, one scan of the maps per rule tried and one full
// consistency test per step.
bool reduce_net(const NetMaps& net, const ReductionSettings& settings);

}  // namespace reference

#endif  // TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
