// Interim: the scanning rules still live in foldwick/.
#ifndef TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
#define TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
#include "foldwick/reduce_net.h"
namespace reference {
using ::reduce_net;
}
#endif
