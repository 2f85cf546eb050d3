// Times the three phases of one foldwick run on one net document:
//
//   foldwick_phases INPUT OUTPUT
//
// reads INPUT, reduces it with all rules and the default step limit, writes
// the reduced net to OUTPUT, as foldwick's main does, and prints one line:
// the seconds of reading, reducing and writing, the peak resident memory in
// KiB, and the places and transitions left. What foldwick would print goes
// to /dev/null. Freeing the net at the end is not timed.
#include <sys/resource.h>
#include <wx/init.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>

#include "foldwick/in_memory_net.h"
#include "foldwick/read_net.h"
#include "foldwick/reduction_engine.h"
#include "foldwick/write_reduced_net.h"

namespace {

template <typename Phase>
double seconds_of(Phase phase) {
  const auto start = std::chrono::steady_clock::now();
  phase();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: foldwick_phases INPUT OUTPUT\n";
    return 2;
  }
  wxInitializer library;
  NodeMap p_map, t_map;
  AggregationMap aggregation_map;
  const NetMaps net{p_map, t_map, aggregation_map};

  std::ofstream discard("/dev/null");
  std::streambuf* console = std::cout.rdbuf(discard.rdbuf());
  bool read = false;
  const double read_seconds =
      seconds_of([&] { read = read_net(argv[1], net); });
  if (!read) {
    std::cout.rdbuf(console);
    std::cerr << "foldwick_phases: " << argv[1] << " was not read\n";
    return 1;
  }
  std::unique_ptr<ReductionEngine> reduced;
  const double reduce_seconds = seconds_of([&] {
    reduced = std::make_unique<ReductionEngine>(net);
    reduced->run(RuleSet::all(), 2000000, nullptr);
  });
  const double write_seconds =
      seconds_of([&] { write_reduced_net(argv[1], argv[2], *reduced); });
  std::cout.rdbuf(console);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << read_seconds << " " << reduce_seconds << " " << write_seconds
            << " " << usage.ru_maxrss << " "
            << reduced->size(ReductionEngine::kPlace) << " "
            << reduced->size(ReductionEngine::kTransition) << "\n";
  return 0;
}
