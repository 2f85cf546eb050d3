// Writes a large net document of one shape, for timing foldwick:
//
//   generate_net SHAPE NODES OUTPUT
//
// SHAPE is one of
//   chain   one long series place, transition, place, ... (rules A and B)
//   bundle  groups of eight places side by side between two transitions and
//           of eight transitions side by side between two places, the groups
//           in series (rules C and D, then A and B)
//   loops   a series of places and transitions, each with a self-loop
//           neighbour of the other kind (rules E and F, then A and B)
//   random  each transition with one to three input and output places drawn
//           at random, arcs of one to three units (all rules, in any order)
// NODES is the number of places and transitions together. Names are numbered
// in a random order, so that name order and the structure do not line up.
// Every item has an "info" child, which the reduced net copies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "netdoc/written_form.h"
#include "toolstart/output_file.h"

namespace {

struct Arc {
  int64_t from;  // a place when from_place, else a transition
  int64_t to;
  bool from_place;
  int units;
};

struct Net {
  int64_t places = 0;
  int64_t transitions = 0;
  std::vector<Arc> arcs;

  int64_t add_place() { return places++; }
  int64_t add_transition() { return transitions++; }
  void place_to(int64_t p, int64_t t, int units = 1) {
    arcs.push_back({p, t, true, units});
  }
  void transition_to(int64_t t, int64_t p, int units = 1) {
    arcs.push_back({t, p, false, units});
  }
};

void chain(Net& net, int64_t nodes) {
  int64_t place = net.add_place();
  while (net.places + net.transitions + 2 <= nodes) {
    const int64_t t = net.add_transition();
    net.place_to(place, t);
    place = net.add_place();
    net.transition_to(t, place);
  }
}

void bundle(Net& net, int64_t nodes) {
  const int width = 8;
  int64_t from = net.add_transition();
  while (net.places + net.transitions + 2 * width + 4 <= nodes) {
    const int64_t join = net.add_transition();
    for (int i = 0; i < width; ++i) {
      const int64_t p = net.add_place();
      net.transition_to(from, p);
      net.place_to(p, join);
    }
    const int64_t split = net.add_place();
    net.transition_to(join, split);
    const int64_t merge = net.add_place();
    for (int i = 0; i < width; ++i) {
      const int64_t t = net.add_transition();
      net.place_to(split, t);
      net.transition_to(t, merge);
    }
    from = net.add_transition();
    net.place_to(merge, from);
  }
}

void loops(Net& net, int64_t nodes) {
  int64_t place = net.add_place();
  while (net.places + net.transitions + 4 <= nodes) {
    const int64_t place_loop = net.add_transition();
    net.place_to(place, place_loop);
    net.transition_to(place_loop, place);
    const int64_t t = net.add_transition();
    net.place_to(place, t);
    const int64_t transition_loop = net.add_place();
    net.transition_to(t, transition_loop);
    net.place_to(transition_loop, t);
    place = net.add_place();
    net.transition_to(t, place);
  }
}

void random_net(Net& net, int64_t nodes, std::mt19937_64& random) {
  const int64_t places = nodes / 2;
  const int64_t transitions = nodes - places;
  net.places = places;
  net.transitions = transitions;
  auto draw = [&](int64_t bound) {
    return static_cast<int64_t>(random() % static_cast<uint64_t>(bound));
  };
  auto units = [&] { return draw(10) < 8 ? 1 : 2 + static_cast<int>(draw(2)); };
  for (int64_t t = 0; t < transitions; ++t) {
    for (int64_t k = 1 + draw(3); k > 0; --k)
      net.place_to(draw(places), t, units());
    for (int64_t k = 1 + draw(3); k > 0; --k)
      net.transition_to(t, draw(places), units());
  }
}

std::vector<std::string> shuffled_names(const char* stem, int64_t count,
                                        std::mt19937_64& random) {
  std::vector<int64_t> numbers(count);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), random);
  std::vector<std::string> names;
  names.reserve(count);
  for (int64_t number : numbers) names.push_back(stem + std::to_string(number));
  return names;
}

void write_items(WrittenForm& form, const char* list, const char* element,
                 const std::vector<std::string>& names) {
  form.start_element(list);
  for (const std::string& name : names) {
    form.start_element(element);
    form.attribute("name", name);
    form.start_element("info");
    form.start_element("name");
    form.text(name);
    form.end_element();
    form.end_element();
    form.end_element();
  }
  form.end_element();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: generate_net chain|bundle|loops|random NODES OUTPUT\n";
    return 2;
  }
  const std::string shape = argv[1];
  const int64_t nodes = std::atoll(argv[2]);
  std::mt19937_64 random(nodes);
  Net net;
  if (shape == "chain") {
    chain(net, nodes);
  } else if (shape == "bundle") {
    bundle(net, nodes);
  } else if (shape == "loops") {
    loops(net, nodes);
  } else if (shape == "random") {
    random_net(net, nodes, random);
  } else {
    std::cerr << "unknown shape " << shape << "\n";
    return 2;
  }

  const std::vector<std::string> places =
      shuffled_names("place_", net.places, random);
  const std::vector<std::string> transitions =
      shuffled_names("transition_", net.transitions, random);
  std::string document;
  WrittenForm form(document);
  form.start_element("petrinet");
  write_items(form, "placelist", "place", places);
  write_items(form, "transitionlist", "transition", transitions);
  form.start_element("edgelist");
  for (const Arc& arc : net.arcs) {
    form.start_element("edge");
    form.attribute("from",
                   arc.from_place ? places[arc.from] : transitions[arc.from]);
    form.attribute("to", arc.from_place ? transitions[arc.to] : places[arc.to]);
    if (arc.units != 1)
      form.attribute("multiplicity", std::to_string(arc.units));
    form.end_element();
  }
  form.end_element();
  form.end_element();
  form.finish();
  return write_whole_file(argv[3], document) ? 0 : 1;
}
