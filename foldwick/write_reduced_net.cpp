/*
 * Writes the reduced net as an XML document, taking the text of the nodes from the input document
 * and the arcs from the engine. The input is loaded again and its items are indexed by name; then
 * places, transitions and edges are written in that order into a string. A node that absorbed
 * others also gets an "aggregates" element with the info of the members. The string goes to the
 * output path only at the end, so a failed lookup returns false without reaching that write.
 */
#include "foldwick/write_reduced_net.h"

#include <cstdint>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "netdoc/find_attribute.h"
#include "netdoc/net_document.h"
#include "netdoc/written_form.h"
#include "toolstart/output_file.h"

namespace {

// The first item of each name in a list. Built once, so that finding the item
// of every node costs one lookup instead of a walk over the list.
using ItemIndex = std::unordered_map<std::string, const wxXmlNode*>;

// Items without a name are skipped, and emplace keeps the first of several with the same name. The
// index points into the loaded document, which must outlive it.
ItemIndex index_items(const wxXmlNode& first) {
  ItemIndex index;
  std::string name;
  for (const wxXmlNode* item = &first; item != nullptr;
       item = next_item(*item)) {
    if (find_attribute(item, "name", name)) index.emplace(name, item);
  }
  return index;
}

const wxXmlNode* item_named(const ItemIndex& index, const std::string& name) {
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

// What differs between the place section and the transition section.
struct Section {
  const char* list_name;
  const ItemIndex& own_items;
  // Printed both when a node of the net has no item in its own list and when an aggregated name is
  // in neither list.
  const char* no_item;
  const char* place_without_info;
  const char* transition_without_info;
  bool print_aggregated_names;
};

// Both lists are needed for either section, because the series rules fold places and transitions
// into one survivor.
struct ItemLists {
  const ItemIndex& places;
  const ItemIndex& transitions;
};

// Finds the "info" element to copy under "aggregates" for `name`: the
// transition item's when there is one, else the place item's. Returns null
// after printing the section's message when an item found has no info.
const wxXmlNode* aggregated_info(const std::string& name,
                                 const Section& section,
                                 const ItemLists& items) {
  // The place is looked up first, so a place item without info ends the search even if a
  // transition has the same name. When both have info, the transition's replaces the place's.
  const wxXmlNode* info = nullptr;
  if (const wxXmlNode* place = item_named(items.places, name)) {
    info = first_child_named(*place, "info");
    if (info == nullptr) {
      std::cout << section.place_without_info;
      return nullptr;
    }
  }
  if (const wxXmlNode* transition = item_named(items.transitions, name)) {
    info = first_child_named(*transition, "info");
    if (info == nullptr) {
      std::cout << section.transition_without_info;
      return nullptr;
    }
  }
  // A name that is no item at all: the input changed since it was read, and
  // an "aggregates" without it would silently lose a node.
  if (info == nullptr) std::cout << section.no_item;
  return info;
}

// Returns false at the first node that can't be written. The form then still has open elements, so
// the caller has to drop the document.
bool write_section(WrittenForm& form, const Section& section,
                   const ReductionEngine& net, ReductionEngine::NodeKind kind,
                   const ItemLists& items) {
  form.start_element(section.list_name);
  std::vector<const std::string*> aggregation;
  for (size_t i = 0; i < net.size(kind); ++i) {
    const std::string& name = net.name(kind, i);
    const wxXmlNode* item = item_named(section.own_items, name);
    if (item == nullptr) {
      std::cout << section.no_item;
      return false;
    }
    net.aggregation(kind, i, aggregation);
    // A list of one name is a node that absorbed nothing, and its item is copied unchanged.
    if (aggregation.size() <= 1) {
      form.copy(*item);
      continue;
    }
    // The lambda can't return from write_section() itself, so this flag carries a failure out. The
    // break still passes through end_element(), which closes "aggregates" before copy_with() goes
    // on.
    bool complete = true;
    form.copy_with(*item, [&] {
      form.start_element("aggregates");
      for (const std::string* member : aggregation) {
        if (section.print_aggregated_names) std::cout << *member << "\n";
        const wxXmlNode* info = aggregated_info(*member, section, items);
        if (info == nullptr) {
          complete = false;
          break;
        }
        form.copy(*info);
      }
      form.end_element();
    });
    if (!complete) return false;
  }
  form.end_element();
  return true;
}

// The format caps a multiplicity at the signed 32-bit range; larger sums are
// written as several arcs so that every reader counts every unit.
void write_edges(WrittenForm& form, const ReductionEngine& net,
                 ReductionEngine::NodeKind kind) {
  std::vector<ReductionEngine::Arc> arcs;
  for (size_t i = 0; i < net.size(kind); ++i) {
    // Only outputs are walked, so an arc is written once, at its source; the caller covers both
    // directions by calling this for places and for transitions.
    net.outputs(kind, i, arcs);
    for (const ReductionEngine::Arc& arc : arcs) {
      // For 5000000000 units this writes three edges, of 2147483647, 2147483647 and 705032706. The
      // last subtraction takes left to zero or below and ends the loop; an arc of zero units gives
      // no edge.
      for (int64_t left = arc.units; left > 0; left -= INT32_MAX) {
        int64_t units = left < INT32_MAX ? left : INT32_MAX;
        form.start_element("edge");
        form.attribute("from", net.name(kind, i));
        form.attribute("to", *arc.to);
        form.attribute("multiplicity", std::to_string(units));
        form.end_element();
      }
    }
  }
}

void write_text_element(WrittenForm& form, const char* name,
                        const std::string& text) {
  form.start_element(name);
  form.text(text);
  form.end_element();
}

}  // namespace

// Formats the moment in local time. The text has 17 characters, so it fits the buffer with its
// terminator.
std::string generation_date(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
  return text;
}

// The input must be the document the engine's net came from, since nodes are matched to items by
// name alone. The sizes are printed before the input is opened, so they appear even when loading
// fails.
bool write_reduced_net(const std::string& input_path,
                       const std::string& output_path,
                       const ReductionEngine& net) {
  std::cout << "\n p_map size :" << net.size(ReductionEngine::kPlace)
            << "\n t_map size :" << net.size(ReductionEngine::kTransition);

  wxXmlDocument input;
  if (!load_net_document(input_path, input)) {
    std::cout << message::kCantOpenInput;
    return false;
  }

  std::string document;
  WrittenForm form(document);
  form.start_element("petrinet");
  form.start_element("info");
  write_text_element(form, "generatedate", generation_date(std::time(nullptr)));
  write_text_element(form, "generatedby", "foldwick 0.1");
  write_text_element(form, "author", "Tovrin");
  form.end_element();

  const wxXmlNode& root = *input.GetRoot();
  // Both lists must have an item, even if no node of one kind is left, because aggregated names
  // are looked up in both.
  const wxXmlNode* first_place = first_item_of_list(
      root, "placelist", message::kNoPlacelist, message::kNoPlaces);
  if (first_place == nullptr) return false;
  const wxXmlNode* first_transition =
      first_item_of_list(root, "transitionlist", message::kNoTransitionlist,
                         message::kNoTransitions);
  if (first_transition == nullptr) return false;

  // The indexes, and the sections that refer to them, stay valid because the loaded document lives
  // until this function returns.
  const ItemIndex places = index_items(*first_place);
  const ItemIndex transitions = index_items(*first_transition);
  const ItemLists items{places, transitions};
  const Section place_section{"placelist",
                              places,
                              "Inconsistent xml's 1\n",
                              "Inconsistent xml's 3\n",
                              "Inconsistent xml's 3\n",
                              false};
  const Section transition_section{
      "transitionlist",         transitions,
      "Inconsistent xml's 4\n", "Inconsistent xml's 5\n",
      "Inconsistent xml's 6\n", true};
  // The places come first, and a failure there skips the transitions, so only one section reports
  // a problem.
  if (!write_section(form, place_section, net, ReductionEngine::kPlace,
                     items) ||
      !write_section(form, transition_section, net,
                     ReductionEngine::kTransition, items))
    return false;

  form.start_element("edgelist");
  write_edges(form, net, ReductionEngine::kPlace);
  write_edges(form, net, ReductionEngine::kTransition);
  form.end_element();
  // The first end closes "edgelist" and this one "petrinet", which has been open since the start.
  form.end_element();
  form.finish();

  // Reached only with a finished document; the earlier returns leave the output path alone.
  write_whole_file(output_path, document);
  return true;
}
