// Loading one document both with the library's own load and with
// load_document_tree, and showing each result as text, so that the two can be
// compared node by node, message by message.
#ifndef TESTS_NETDOC_LOAD_COMPARISON_H_
#define TESTS_NETDOC_LOAD_COMPARISON_H_

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <string>

#include "netdoc/document_tree.h"

// Gathers what is logged while it lives, one line a message, without the
// time stamp, also where logging was off; the target active before and the
// state of logging come back at the end.
class LogCapture : public wxLog {
 public:
  LogCapture()
      : previous_(wxLog::SetActiveTarget(this)),
        was_enabled_(wxLog::EnableLogging(true)) {}
  ~LogCapture() override {
    wxLog::EnableLogging(was_enabled_);
    wxLog::SetActiveTarget(previous_);
  }
  const std::string& text() const { return text_; }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message,
                   const wxLogRecordInfo&) override {
    text_ += (level == wxLOG_Error ? "Error: " : "Other: ") +
             std::string(message.utf8_str()) + "\n";
  }

 private:
  wxLog* previous_;
  bool was_enabled_;
  std::string text_;
};

inline std::string utf8_text(const wxString& text) {
  return std::string(text.utf8_str());
}

// One line for each node, indented by its depth: kind, name, line number,
// content, and attributes in order.
inline void dump_node(const wxXmlNode& node, int depth, std::string& out) {
  static const char* const kKinds[] = {
      "?",          "element", "attribute", "text",    "cdata",
      "entity-ref", "entity",  "pi",        "comment", "document"};
  const int kind = node.GetType();
  out += std::string(2 * depth, ' ') +
         (kind >= 0 && kind < 10 ? kKinds[kind] : "other") + " [" +
         utf8_text(node.GetName()) + "] line " +
         std::to_string(node.GetLineNumber());
  if (kind != wxXML_ELEMENT_NODE)
    out += " content [" + utf8_text(node.GetContent()) + "]";
  for (const wxXmlAttribute* a = node.GetAttributes(); a != nullptr;
       a = a->GetNext())
    out +=
        " " + utf8_text(a->GetName()) + "=[" + utf8_text(a->GetValue()) + "]";
  out += "\n";
  for (const wxXmlNode* child = node.GetChildren(); child != nullptr;
       child = child->GetNext())
    dump_node(*child, depth + 1, out);
}

inline std::string dump_document(const wxXmlDocument& document) {
  const wxXmlDoctype& doctype = document.GetDoctype();
  std::string out = "version [" + utf8_text(document.GetVersion()) +
                    "] encoding [" + utf8_text(document.GetFileEncoding()) +
                    "] doctype [" + utf8_text(doctype.GetRootName()) + "][" +
                    utf8_text(doctype.GetSystemId()) + "][" +
                    utf8_text(doctype.GetPublicId()) + "]\n";
  if (const wxXmlNode* node = document.GetDocumentNode())
    dump_node(*node, 0, out);
  return out;
}

// What a load gave: whether it succeeded, the tree (when it did) and what was
// logged.
struct LoadResult {
  bool loaded;
  std::string tree;
  std::string log;
};

inline bool operator==(const LoadResult& a, const LoadResult& b) {
  return a.loaded == b.loaded && a.tree == b.tree && a.log == b.log;
}

inline std::ostream& operator<<(std::ostream& out, const LoadResult& result) {
  return out << (result.loaded ? "loaded:\n" : "refused\n") << result.tree
             << result.log;
}

inline LoadResult load_with_library(const std::string& bytes) {
  LogCapture log;
  wxXmlDocument document;
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  const bool loaded = document.Load(stream, "UTF-8", 0);
  return {loaded, loaded ? dump_document(document) : "", log.text()};
}

inline LoadResult load_with_tree_builder(const std::string& path) {
  LogCapture log;
  wxXmlDocument document;
  const bool loaded = load_document_tree(path, document);
  return {loaded, loaded ? dump_document(document) : "", log.text()};
}

#endif  // TESTS_NETDOC_LOAD_COMPARISON_H_
