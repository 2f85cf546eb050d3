// Times loading the documents of the hostile shapes (tests/netdoc/
// hostile_shapes.h) at several sizes, and how the time grows with the size:
//
//   load_shapes DIR [MB...]      (default: 2 8)
//
// writes each document to DIR, loads it as every tool does (accepted or
// refused) and frees it, three times, each time in a process of its own, and
// prints one row per shape: the shortest time at each size, the growth of the
// time from each size to the next, and whether the document loads. Loading
// costs time in proportion to the size, so four times the megabytes should
// take about four times the seconds; a growth near sixteen is a quadratic
// come back.
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "netdoc/net_document.h"
#include "tests/netdoc/hostile_shapes.h"

namespace {

constexpr int kRuns = 3;

// The number of units that makes a document of the shape about `bytes` long.
size_t units_for(const hostile::Shape& shape, double bytes) {
  const double small = shape.document(1000).size();
  const double large = shape.document(2000).size();
  const double per_unit = (large - small) / 1000;
  return static_cast<size_t>(std::max(1.0, (bytes - small) / per_unit + 1000));
}

struct Load {
  double seconds;
  bool loaded;
};

// Loads the file in a process of its own, as a tool does: a process that
// had loaded large documents before would find its memory already mapped.
Load load_once(const std::string& path) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  const pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::close(channel[0]);
    wxLogNull quiet;
    const auto start = std::chrono::steady_clock::now();
    Load load;
    {
      wxXmlDocument document;
      load.loaded = load_net_document(path, document);
    }
    load.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    const bool sent = ::write(channel[1], &load, sizeof load) == sizeof load;
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  Load load{0, false};
  const bool received = ::read(channel[0], &load, sizeof load) == sizeof load;
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!received || status != 0) std::abort();
  return load;
}

Load time_load(const std::string& path) {
  Load best{1e300, false};
  for (int run = 0; run < kRuns; ++run) {
    const Load load = load_once(path);
    best = {std::min(best.seconds, load.seconds), load.loaded};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: load_shapes DIR [MB...]\n");
    return 2;
  }
  wxInitializer library;
  const std::string directory = argv[1];
  std::vector<double> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {2, 8};

  std::printf("%-24s", "shape");
  for (double mb : sizes) std::printf(" %6g MB s", mb);
  for (size_t i = 1; i < sizes.size(); ++i) {
    const std::string step =
        wxString::Format("%g->%g", sizes[i - 1], sizes[i]).ToStdString();
    std::printf(" %9s", step.c_str());
  }
  std::printf("  outcome\n");

  for (const hostile::Shape& shape : hostile::kShapes) {
    std::vector<double> seconds;
    bool loaded = false;
    for (double mb : sizes) {
      const std::string path =
          directory + "/" + shape.name + "-" + std::to_string(mb) + ".xml";
      {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << shape.document(units_for(shape, mb * 1e6));
      }
      const Load load = time_load(path);
      std::remove(path.c_str());
      seconds.push_back(load.seconds);
      loaded = load.loaded;
    }
    std::printf("%-24s", shape.name);
    for (double s : seconds) std::printf(" %11.3f", s);
    for (size_t i = 1; i < seconds.size(); ++i)
      std::printf(" %9.1fx", seconds[i] / seconds[i - 1]);
    std::printf("  %s\n", loaded ? "loads" : "refused");
    std::fflush(stdout);
  }
  return 0;
}
