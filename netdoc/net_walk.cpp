/*
 * Drives a visitor through a net document: load, root check, places, transitions, then arcs. Each
 * stage must succeed before the next begins, and the first failure ends the walk, so a visitor may
 * already have received part of a document when false is returned.
 */
#include "netdoc/net_walk.h"

#include <iostream>

#include "netdoc/find_attribute.h"
#include "netdoc/multiplicity.h"
#include "netdoc/net_document.h"

namespace {

// Shared by places and transitions, which differ only in list name, messages and callback. An
// empty list fails just as a missing one does, because first_item_of_list returns null for both.
// Items before a nameless one have already been handed over.
template <typename Hand>
bool walk_named_items(const wxXmlNode& root, const char* list_name,
                      const char* no_list, const char* no_items,
                      const char* no_name, Hand hand) {
  const wxXmlNode* item =
      first_item_of_list(root, list_name, no_list, no_items);
  if (item == nullptr) return false;
  std::string name;
  for (; item != nullptr; item = next_item(*item)) {
    if (!find_attribute(item, "name", name)) {
      std::cout << no_name;
      return false;
    }
    if (!hand(name, *item)) return false;
  }
  return true;
}

}  // namespace

// The document is local to this call, so a visitor must copy what it needs from an item instead of
// keeping a pointer to it.
bool walk_net_document(const std::string& path, NetDocumentVisitor& visitor) {
  wxXmlDocument document;
  if (!load_net_document(path, document)) {
    std::cout << message::kCantOpenInput;
    return false;
  }
  // The dereference relies on load_net_document, which returns false when there is no root.
  const wxXmlNode& root = *document.GetRoot();
  if (root.GetName() != "petrinet") {
    std::cout << message::kWrongInput;
    return false;
  }
  visitor.root_accepted();

  if (!walk_named_items(root, "placelist", message::kNoPlacelist,
                        message::kNoPlaces, message::kNoPlaceName,
                        [&](const std::string& name, const wxXmlNode& item) {
                          return visitor.place(name, item);
                        }))
    return false;
  if (!walk_named_items(root, "transitionlist", message::kNoTransitionlist,
                        message::kNoTransitions, message::kNoTransitionName,
                        [&](const std::string& name, const wxXmlNode& item) {
                          return visitor.transition(name, item);
                        }))
    return false;
  visitor.transitions_done();

  const wxXmlNode* arc = first_item_of_list(root, "edgelist",
                                            message::kNoEdgelist,
                                            message::kNoEdges);
  if (arc == nullptr) return false;
  std::string from, to;
  // The strings are reused from arc to arc, so the references given to the visitor hold their
  // values only during that callback.
  for (; arc != nullptr; arc = next_item(*arc)) {
    if (!find_attribute(arc, "from", from)) {
      std::cout << message::kNoFrom;
      return false;
    }
    if (!find_attribute(arc, "to", to)) {
      std::cout << message::kNoTo;
      return false;
    }
    if (!visitor.arc(from, to, multiplicity_of(arc))) return false;
  }
  return true;
}
