// The form in which net documents are written: an XML declaration, then the
// root element with two blanks of indentation a level; text stays inline,
// an element without children is one empty-element tag, the file ends with a
// line feed.
#ifndef NETDOC_WRITTEN_FORM_H_
#define NETDOC_WRITTEN_FORM_H_

#include <wx/xml/xml.h>

#include <string>
#include <vector>

class WrittenForm {
 public:
  // Starts a document in `out` with the XML declaration.
  explicit WrittenForm(std::string& out);

  void start_element(const std::string& name);
  // REQUIRES: directly after start_element or another attribute().
  void attribute(const std::string& name, const std::string& value);
  void text(const std::string& content);
  void end_element();

  // Writes a whole copy of `node` and everything under it. Processing
  // instructions are not content and are left out.
  void copy(const wxXmlNode& node);
  // Writes a copy of `element` with `extra` written as its last children.
  template <typename Extra>
  void copy_with(const wxXmlNode& element, Extra extra) {
    copy_start(element);
    copy_children(element);
    extra();
    end_element();
  }

  // Ends the document. REQUIRES: every started element has been ended.
  void finish();

 private:
  struct Open {
    std::string name;
    bool start_tag_open;  // ">" not written yet
    bool last_child_text;
  };
  void begin_child(bool is_text);
  void copy_start(const wxXmlNode& element);
  void copy_children(const wxXmlNode& element);
  void indent(size_t depth);

  std::string& out_;
  std::vector<Open> open_;
};

#endif  // NETDOC_WRITTEN_FORM_H_
