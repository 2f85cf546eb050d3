/*
 * Extracts from one XML item the values that the dot line builders show. Position matters: info
 * must come first and aggregates after it, and what is missing stays an absent optional rather
 * than an empty text.
 */
#include "dotwick/node_item.h"

#include "netdoc/find_attribute.h"
#include "netdoc/net_document.h"

namespace {

// The type is checked too, because wxWidgets also gives text and comment nodes names.
bool is_element_named(const wxXmlNode& node, const char* name) {
  return node.GetType() == wxXML_ELEMENT_NODE && node.GetName() == name;
}

std::optional<std::string> child_text(const wxXmlNode& info,
                                      const char* child_name) {
  const wxXmlNode* child = first_child_named(info, child_name);
  if (child == nullptr) return std::nullopt;
  return text_content(*child);
}

// Names keep document order and duplicates; an info without a name is skipped. With no names the
// result is an empty list, which is still shown as ().
std::vector<std::string> aggregated_names_in(const wxXmlNode& aggregates) {
  std::vector<std::string> names;
  for (const wxXmlNode* child = first_item(aggregates); child != nullptr;
       child = next_item(*child)) {
    if (!is_element_named(*child, "info")) continue;
    if (std::optional<std::string> name = child_text(*child, "name"))
      names.push_back(*name);
  }
  return names;
}

}  // namespace

NodeItem read_node_item(const std::string& name, const wxXmlNode& item) {
  NodeItem node;
  node.name = name;
  std::string joint;
  node.joint = find_attribute(&item, "joint", joint) && joint == "true";

  const wxXmlNode* info = first_item(item);
  // Without a leading info the aggregates are not looked for either, so only name and joint are
  // set.
  if (info == nullptr || !is_element_named(*info, "info")) return node;
  node.event = child_text(*info, "event");
  node.mscdocument = child_text(*info, "mscdocument");
  node.filename = child_text(*info, "filename");
  for (const wxXmlNode* sibling = next_item(*info); sibling != nullptr;
       sibling = next_item(*sibling)) {
    if (is_element_named(*sibling, "aggregates")) {
      node.aggregated_names = aggregated_names_in(*sibling);
      break;
    }
  }
  return node;
}
