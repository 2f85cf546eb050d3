/*
 * Checks the XML text that WrittenForm produces, for elements built call by call and for copies of
 * parsed ones. Each test gives the form a string to write into, makes its calls, ends with
 * finish() and only then compares the string, byte for byte in the tables. The calls nest: a
 * start_element() is closed by its own end_element(), and attributes come before any content. The
 * last test mixes building and copying into one whole net.
 */
#include "netdoc/written_form.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <sstream>
#include <string>

#include "netdoc/net_document.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Loads `xml` as a net document is loaded, from memory.
bool load_text(const std::string& xml, wxXmlDocument& document) {
  // The stream reads straight from the memory of `xml`, which has to stay alive until Load()
  // returns.
  wxMemoryInputStream stream(xml.data(), xml.size());
  // Flags of 0 leave out wxXMLDOC_KEEP_WHITESPACE_NODES, so text nodes of white space only are
  // dropped. The copy row with white space between tags relies on this.
  return document.Load(stream, "UTF-8", 0);
}

// A plain function pointer is enough because the lambdas in the table capture nothing; one with a
// capture would not convert.
std::string written(void (*build)(WrittenForm&)) {
  std::string out;
  WrittenForm form(out);
  build(form);
  form.finish();
  return out;
}

struct BuildRow {
  const char* label;
  void (*build)(WrittenForm&);
  const char* expected;  // after the declaration, before the last "\n"
};

const BuildRow kBuildRows[] = {
    {"element without children is one empty-element tag",
     [](WrittenForm& f) {
       // Whether the start tag closes with ">" or "/>" depends on the call that follows; here the
       // end comes at once.
       f.start_element("a");
       f.end_element();
     },
     "<a/>"},
    {"attributes in the order given",
     [](WrittenForm& f) {
       f.start_element("edge");
       f.attribute("from", "p");
       f.attribute("to", "t");
       f.attribute("multiplicity", "2");
       f.end_element();
     },
     "<edge from=\"p\" to=\"t\" multiplicity=\"2\"/>"},
    {"an element holding only text takes one line",
     [](WrittenForm& f) {
       f.start_element("name");
       f.text("p1");
       f.end_element();
     },
     "<name>p1</name>"},
    {"two blanks of indentation a level",
     [](WrittenForm& f) {
       f.start_element("a");
       f.start_element("b");
       // c lies two levels below a, so it gets 2 * 2 = 4 blanks, and the end tag of b returns to
       // the 2 blanks of its start tag.
       f.start_element("c");
       f.end_element();
       f.end_element();
       f.start_element("d");
       f.end_element();
       f.end_element();
     },
     "<a>\n  <b>\n    <c/>\n  </b>\n  <d/>\n</a>"},
    {"text before an element: the element on its own line",
     [](WrittenForm& f) {
       f.start_element("a");
       f.text("x");
       // By XML's rules the line break and blanks put before <b/> become part of the text of a,
       // which is then "x" followed by white space.
       f.start_element("b");
       f.end_element();
       f.end_element();
     },
     "<a>x\n  <b/>\n</a>"},
    {"text as last child: end tag right after it",
     [](WrittenForm& f) {
       f.start_element("a");
       f.start_element("b");
       f.end_element();
       // No break goes before or after this text, since either would add characters to it.
       f.text("x");
       f.end_element();
     },
     "<a>\n  <b/>x</a>"},
    {"escaping in text: <, > and & only",
     [](WrittenForm& f) {
       f.start_element("a");
       // Tab and line feed stay as they are because a reader keeps them in text, and the two bytes
       // of é need no reference in a file declared as UTF-8.
       f.text("<b> & \"c\" 'd' \t\n\xC3\xA9");
       f.end_element();
     },
     "<a>&lt;b&gt; &amp; \"c\" 'd' \t\n\xC3\xA9</a>"},
    {"escaping in attributes: also the double quote",
     [](WrittenForm& f) {
       f.start_element("a");
       // The single quote needs no escape, as the value is delimited by double quotes.
       f.attribute("name", "<b> & \"c\" 'd' \xC3\xA9");
       f.end_element();
     },
     "<a name=\"&lt;b&gt; &amp; &quot;c&quot; 'd' \xC3\xA9\"/>"},
    // A reader would turn a literal tab or line break in an attribute into a
    // blank, and a literal carriage return anywhere into a line feed.
    {"tab, line feed and carriage return in attributes as references",
     [](WrittenForm& f) {
       f.start_element("a");
       f.attribute("name", "1\t2\n3\r4");
       f.end_element();
     },
     "<a name=\"1&#9;2&#10;3&#13;4\"/>"},
    {"carriage return in text as a reference",
     [](WrittenForm& f) {
       f.start_element("a");
       f.text("1\r\n2");
       f.end_element();
     },
     "<a>1&#13;\n2</a>"},
};

TEST(WrittenFormTest, BuiltElements) {
  for (const BuildRow& row : kBuildRows) {
    EXPECT_EQ(written(row.build),
              std::string(kDeclaration) + row.expected + "\n")
        << row.label;
  }
}

struct CopyRow {
  const char* label;
  const char* input;
  const char* expected;
};

// CDATA and comments are copied raw because no reference is recognised inside them. Elsewhere the
// parser has decoded the references, and only characters that need one get it back: "&#9;" is a
// tab and returns as "&#9;", while "&#x41;" comes out as a plain A and "&#233;" as the bytes C3
// A9.
const CopyRow kCopyRows[] = {
    {"CDATA and comment on lines of their own, content unchanged",
     "<a><![CDATA[x<&y]]><!-- c&< --><b k=\"v\">t</b></a>",
     "<a>\n  <![CDATA[x<&y]]>\n  <!-- c&< -->\n  <b k=\"v\">t</b>\n</a>"},
    {"empty CDATA section", "<a><![CDATA[]]></a>", "<a>\n  <![CDATA[]]>\n</a>"},
    {"processing instruction left out", "<a><?pi data?><b/></a>",
     "<a>\n  <b/>\n</a>"},
    {"white space between tags is not content",
     "<a>\n\t <b>\r\n  <c/> </b>\n</a>", "<a>\n  <b>\n    <c/>\n  </b>\n</a>"},
    {"references decoded, then escaped again",
     "<a n=\"&lt;&amp;&quot;&#9;&#x41;\">&gt;&#233;</a>",
     "<a n=\"&lt;&amp;&quot;&#9;A\">&gt;\xC3\xA9</a>"},
};

TEST(WrittenFormTest, CopiesOfLoadedElements) {
  for (const CopyRow& row : kCopyRows) {
    wxXmlDocument document;
    ASSERT_TRUE(load_text(row.input, document)) << row.label;
    std::string out;
    WrittenForm form(out);
    // copy() is called with no element open, so it has to serve for the root element as well.
    form.copy(*document.GetRoot());
    form.finish();
    EXPECT_EQ(out, std::string(kDeclaration) + row.expected + "\n")
        << row.label;
  }
}

TEST(WrittenFormTest, CopyWithAppendsAfterCopiedChildren) {
  wxXmlDocument document;
  ASSERT_TRUE(load_text("<place name=\"p\"><info/>x</place>", document));
  std::string out;
  WrittenForm form(out);
  // The callback runs after the copied children and before the end tag of the copied element, so
  // it must close whatever it opens. The trailing text "x" keeps its place, and the appended
  // element starts a new line.
  form.copy_with(*document.GetRoot(), [&] {
    form.start_element("aggregates");
    form.end_element();
  });
  form.finish();
  EXPECT_EQ(out, std::string(kDeclaration) +
                     "<place name=\"p\">\n  <info/>x\n  <aggregates/>\n"
                     "</place>\n");
}

// The place p1 absorbed p2; t1 has no child; one arc p1 -> t1 of
// multiplicity 2. Built the way the reduced net writer builds it.
TEST(WrittenFormTest, WorkedExampleLineForLine) {
  wxXmlDocument input;
  ASSERT_TRUE(load_text(
      "<petrinet><placelist>"
      "<place name=\"p1\" joint=\"true\"><info><name>p1</name></info></place>"
      "<place name=\"p2\"><info><name>p2</name></info></place>"
      "</placelist><transitionlist><transition name=\"t1\"/></transitionlist>"
      "</petrinet>",
      input));
  // The node pointers below lead into the tree owned by `input`, which must outlive their use.
  const wxXmlNode& root = *input.GetRoot();
  const wxXmlNode* p1 = first_item(*find_list(root, "placelist"));
  const wxXmlNode* p2 = next_item(*p1);
  const wxXmlNode* t1 = first_item(*find_list(root, "transitionlist"));

  std::string out;
  WrittenForm form(out);
  form.start_element("petrinet");
  form.start_element("info");
  const char* const kInfo[][2] = {{"generatedate", "12/16/25 16:08:30"},
                                  {"generatedby", "foldwick 0.1"},
                                  {"author", "Tovrin"}};
  for (const auto& field : kInfo) {
    form.start_element(field[0]);
    form.text(field[1]);
    form.end_element();
  }
  form.end_element();
  form.start_element("placelist");
  // p1 keeps its own info as a child, and the same info is copied once more as the first entry of
  // the aggregates, before that of p2. It therefore appears twice in the output.
  form.copy_with(*p1, [&] {
    form.start_element("aggregates");
    form.copy(*first_child_named(*p1, "info"));
    form.copy(*first_child_named(*p2, "info"));
    form.end_element();
  });
  form.end_element();
  form.start_element("transitionlist");
  form.copy(*t1);
  form.end_element();
  // The input has no edgelist, so the arc is built from its parts and not copied.
  form.start_element("edgelist");
  form.start_element("edge");
  form.attribute("from", "p1");
  form.attribute("to", "t1");
  form.attribute("multiplicity", "2");
  form.end_element();
  form.end_element();
  form.end_element();
  form.finish();

  const char* const kLines[] = {
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
      "<petrinet>",
      "  <info>",
      "    <generatedate>12/16/25 16:08:30</generatedate>",
      "    <generatedby>foldwick 0.1</generatedby>",
      "    <author>Tovrin</author>",
      "  </info>",
      "  <placelist>",
      "    <place name=\"p1\" joint=\"true\">",
      "      <info>",
      "        <name>p1</name>",
      "      </info>",
      "      <aggregates>",
      "        <info>",
      "          <name>p1</name>",
      "        </info>",
      "        <info>",
      "          <name>p2</name>",
      "        </info>",
      "      </aggregates>",
      "    </place>",
      "  </placelist>",
      "  <transitionlist>",
      "    <transition name=\"t1\"/>",
      "  </transitionlist>",
      "  <edgelist>",
      "    <edge from=\"p1\" to=\"t1\" multiplicity=\"2\"/>",
      "  </edgelist>",
      "</petrinet>",
  };
  // Comparing line by line makes a failure name the line that differs, where one long string would
  // not.
  std::istringstream lines(out);
  std::string line;
  for (size_t i = 0; i < sizeof kLines / sizeof *kLines; ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "line " << i + 1 << " missing";
    EXPECT_EQ(line, kLines[i]) << "line " << i + 1;
  }
  // One more read has to fail, otherwise lines after the expected ones would go unnoticed.
  EXPECT_FALSE(std::getline(lines, line)) << "extra line: " << line;
  // getline() gives the same last line with or without a final line feed, so that byte is checked
  // on its own.
  EXPECT_EQ(out.back(), '\n');
}

}  // namespace
