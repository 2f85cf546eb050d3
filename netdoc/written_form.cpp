/*
 * Builds the XML text of a document piece by piece in a string owned by the caller, which must
 * outlive the writer. A stack of open elements records what layout depends on: whether the start
 * tag still lacks its ">" and whether the last child was text. Starting a child closes the
 * parent's tag, and ending an element pops the stack, so starts and ends must pair up. Copying a
 * tree uses the same calls as writing by hand.
 */
#include "netdoc/written_form.h"

#include "netdoc/utf8.h"

namespace {

void append_escaped(std::string& out, const std::string& text,
                    bool in_attribute) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      // A reader normalises a literal tab or line break in an attribute to a
      // blank, and a literal carriage return anywhere to a line feed; as
      // character references they read back as they were.
      case '"':
        out += in_attribute ? "&quot;" : "\"";
        break;
      case '\t':
        out += in_attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += in_attribute ? "&#10;" : "\n";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

WrittenForm::WrittenForm(std::string& out) : out_(out) {
  out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
}

void WrittenForm::indent(size_t depth) {
  out_ += '\n';
  out_.append(2 * depth, ' ');
}

// Must run before the child is pushed, while the parent is still on top. With one element open the
// child is indented by two blanks. The root has no parent and needs no line break, since the
// declaration ended with one.
void WrittenForm::begin_child(bool is_text) {
  if (open_.empty()) return;
  Open& parent = open_.back();
  if (parent.start_tag_open) {
    out_ += '>';
    parent.start_tag_open = false;
  }
  parent.last_child_text = is_text;
  if (!is_text) indent(open_.size());
}

void WrittenForm::start_element(const std::string& name) {
  begin_child(false);
  out_ += '<';
  out_ += name;
  // The ">" is held back so that attributes can follow and a childless element can end in "/>".
  open_.push_back(Open{name, true, false});
}

void WrittenForm::attribute(const std::string& name, const std::string& value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_escaped(out_, value, true);
  out_ += '"';
}

void WrittenForm::text(const std::string& content) {
  begin_child(true);
  append_escaped(out_, content, false);
}

void WrittenForm::end_element() {
  Open& element = open_.back();
  if (element.start_tag_open) {
    out_ += "/>";
  } else {
    // A closing tag directly after text stays inline, as in <a>x</a>, because added blanks would
    // become part of the content.
    if (!element.last_child_text) indent(open_.size() - 1);
    out_ += "</";
    out_ += element.name;
    out_ += '>';
  }
  open_.pop_back();
}

// Leaves the element open; the caller must call end_element.
void WrittenForm::copy_start(const wxXmlNode& element) {
  start_element(utf8_of(element.GetName()));
  for (const wxXmlAttribute* a = element.GetAttributes(); a != nullptr;
       a = a->GetNext())
    attribute(utf8_of(a->GetName()), utf8_of(a->GetValue()));
}

void WrittenForm::copy_children(const wxXmlNode& element) {
  for (const wxXmlNode* child = element.GetChildren(); child != nullptr;
       child = child->GetNext())
    copy(*child);
}

void WrittenForm::copy(const wxXmlNode& node) {
  switch (node.GetType()) {
    case wxXML_ELEMENT_NODE:
      copy_start(node);
      copy_children(node);
      end_element();
      break;
    case wxXML_TEXT_NODE:
      text(utf8_of(node.GetContent()));
      break;
    case wxXML_CDATA_SECTION_NODE:
      begin_child(false);
      out_ += "<![CDATA[";
      // Not escaped, since a reader takes "&" and "<" literally inside a CDATA section.
      out_ += utf8_of(node.GetContent());
      out_ += "]]>";
      break;
    case wxXML_COMMENT_NODE:
      begin_child(false);
      out_ += "<!--";
      out_ += utf8_of(node.GetContent());
      out_ += "-->";
      break;
    // Skipped without begin_child, so an element holding only processing instructions is still
    // written as one empty tag.
    default:
      break;
  }
}

void WrittenForm::finish() { out_ += '\n'; }
