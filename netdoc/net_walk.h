// One pass over a net document in the order that every reader takes it.
#ifndef NETDOC_NET_WALK_H_
#define NETDOC_NET_WALK_H_

#include <wx/xml/xml.h>

#include <cstdint>
#include <string>

// Receives a document's items. A callback that returns false ends the walk;
// it has printed its own message.
class NetDocumentVisitor {
 public:
  virtual ~NetDocumentVisitor() = default;
  // The document loaded and its root is "petrinet"; no list is searched yet.
  virtual void root_accepted() {}
  virtual bool place(const std::string& name, const wxXmlNode& item) = 0;
  virtual bool transition(const std::string& name, const wxXmlNode& item) = 0;
  // Every transition item is read; "edgelist" is searched next.
  virtual void transitions_done() {}
  virtual bool arc(const std::string& from, const std::string& to,
                   int32_t multiplicity) = 0;
};

// Loads the document at `path`, checks its root and finds "placelist",
// "transitionlist" and "edgelist" in this order, each from the root's first
// child, handing every item to `visitor`. Returns true when every item has
// been handed over; false after exactly one message on standard output (a
// failure of the document, in the order every reader reports them, or the
// visitor's own).
bool walk_net_document(const std::string& path, NetDocumentVisitor& visitor);

#endif  // NETDOC_NET_WALK_H_
