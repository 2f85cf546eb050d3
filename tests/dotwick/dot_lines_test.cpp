/*
 * Checks the dot lines written for single places, transitions and arcs. A node row takes the whole
 * path: its XML is loaded by wxWidgets, read into a NodeItem and handed with the row's options to
 * place_line or transition_line, so a change in any of these stages can fail a row. Arc rows skip
 * the XML and call arc_lines with two names and a count. The text is compared exactly, including
 * blanks and the final line feed.
 */
#include "dotwick/dot_lines.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <string>

#include "dotwick/node_item.h"
#include "netdoc/find_attribute.h"

namespace {

enum Kind { kPlace, kTransition };

struct LineRow {
  const char* label;
  // Chooses the function under test; the element names p and t in the XML play no part in that.
  Kind kind;
  DotOptions options;
  const char* item;  // the item's XML, parsed as the XML library loads it
  // In these literals \\n is the two-character label break that dot interprets, while \n is the
  // real line feed ending the line.
  const char* line;
};

constexpr DotOptions kNone{};
// The values are positional: reordering the DotOptions members would make these constants select
// other parts without a compile error.
constexpr DotOptions kAll{true, true, true, true};
constexpr DotOptions kPlaceAggregation{false, true, false, false};
constexpr DotOptions kAggregation{true, false, false, false};
constexpr DotOptions kEvent{false, false, true, false};
constexpr DotOptions kFile{false, false, false, true};

// The items go through the real loader and reader, so a row also shows which
// child nodes the library produces (processing instructions, for one).
std::string line_of(const LineRow& row) {
  // The stream reads from this string's buffer without copying it, so the string has to outlive
  // the load.
  const std::string xml = row.item;
  wxMemoryInputStream stream(xml.data(), xml.size());
  wxXmlDocument document;
  // Flags of 0 drop text nodes made only of white space. A failed load returns a text that no row
  // expects, so a mistyped item fails its row instead of dereferencing a missing root.
  if (!document.Load(stream, "UTF-8", 0)) return "<not loaded>";
  const wxXmlNode& item = *document.GetRoot();
  std::string name;
  // Nothing checks that the attribute was found: each row gives its root element a name, though an
  // empty one in one row.
  find_attribute(&item, "name", name);
  const NodeItem node = read_node_item(name, item);
  return row.kind == kPlace ? place_line(node, row.options)
                            : transition_line(node, row.options);
}

// Places carry a label only with kPlaceAggregation, transitions in every row. A place's
// aggregation part also needs info as its first child node: a comment or text ahead of it
// suppresses the part, a processing instruction does not. Only the first aggregates element
// counts, so w does not appear, nor does z, which stands outside an info.
TEST(DotLinesTest, NodeLinesShowTheSelectedParts) {
  // Label parts follow the name, each after a break. With all flags, e1, d and f give
  // t\ne1\nd\nf::d, the document standing once after the event and once after the file. Aggregated
  // names come last, each followed by a blank, so a and b give (a b ).
  const LineRow rows[] = {
      // Places.
      {"place, no flag, aggregates ignored", kPlace, kNone,
       "<p name='p'><info/><aggregates><info><name>q</name></info>"
       "</aggregates></p>",
       "p[shape=circle];\n"},
      {"place without children", kPlace, kPlaceAggregation, "<p name='p'/>",
       "p[shape=circle,label=\"p\"];\n"},
      {"comment ahead of info hides info", kPlace, kPlaceAggregation,
       "<p name='p'><!--c--><info/><aggregates><info><name>q</name></info>"
       "</aggregates></p>",
       "p[shape=circle,label=\"p\"];\n"},
      {"text ahead of info hides info", kPlace, kPlaceAggregation,
       "<p name='p'>x<info/><aggregates><info><name>q</name></info>"
       "</aggregates></p>",
       "p[shape=circle,label=\"p\"];\n"},
      {"aggregates without info", kPlace, kPlaceAggregation,
       "<p name='p'><aggregates><info><name>q</name></info></aggregates></p>",
       "p[shape=circle,label=\"p\"];\n"},
      {"processing instructions are no child nodes", kPlace, kPlaceAggregation,
       "<p name='p'><?pi x?><info/><?aggregates y?><aggregates><?info z?>"
       "<info><name>q</name></info></aggregates></p>",
       "p[shape=circle,label=\"p\\n(q )\"];\n"},
      {"aggregates after other siblings; odd children add nothing", kPlace,
       kPlaceAggregation,
       "<p name='p'><info/><x/><aggregates><name>z</name><info/>"
       "<info><name/></info><info><name><![CDATA[c d]]></name></info>"
       "</aggregates><aggregates><info><name>w</name></info></aggregates></p>",
       "p[shape=circle,label=\"p\\n( c d )\"];\n"},
      {"empty aggregates", kPlace, kPlaceAggregation,
       "<p name='p'><info/><aggregates/></p>",
       "p[shape=circle,label=\"p\\n()\"];\n"},
      {"joint true, with label", kPlace, kPlaceAggregation,
       "<p name='p' joint='true'/>",
       "p[shape=circle,label=\"p\",style=filled];\n"},
      {"joint True is not true", kPlace, kNone, "<p name='p' joint='True'/>",
       "p[shape=circle];\n"},
      {"joint with a blank is not true", kPlace, kNone,
       "<p name='p' joint='true '/>", "p[shape=circle];\n"},
      {"empty name", kPlace, kNone, "<p name=''/>", "\"\"[shape=circle];\n"},
      {"name and aggregated names escaped", kPlace, kPlaceAggregation,
       "<p name='a \"b\"'><info/><aggregates><info><name>c\\d</name></info>"
       "</aggregates></p>",
       "\"a \\\"b\\\"\"[shape=circle,label=\"a \\\"b\\\"\\n(c\\\\d )\"];\n"},
      // Transitions.
      {"transition without children, every flag", kTransition, kAll,
       "<t name='t'/>", "t[shape=polygon,sides=4,label=\"t\"];\n"},
      {"mscdocument alone gives no event or file part", kTransition, kAll,
       "<t name='t'><info><mscdocument>d</mscdocument></info></t>",
       "t[shape=polygon,sides=4,label=\"t\"];\n"},
      {"event without mscdocument", kTransition, kEvent,
       "<t name='t'><info><event>e</event></info></t>",
       "t[shape=polygon,sides=4,label=\"t\\ne\"];\n"},
      {"file without mscdocument", kTransition, kFile,
       "<t name='t'><info><filename>f</filename></info></t>",
       "t[shape=polygon,sides=4,label=\"t\\nf\"];\n"},
      {"first child of each name, wherever it stands in info", kTransition,
       kAll,
       "<t name='t'><info><filename>f</filename><event>e1</event>"
       "<event>e2</event><mscdocument>d</mscdocument></info></t>",
       "t[shape=polygon,sides=4,label=\"t\\ne1\\nd\\nf::d\"];\n"},
      {"event part needs event only, not file", kTransition, kEvent,
       "<t name='t'><info><event>e</event><filename>f</filename></info></t>",
       "t[shape=polygon,sides=4,label=\"t\\ne\"];\n"},
      {"aggregation part last", kTransition, kAll,
       "<t name='t'><info><event>e</event></info><aggregates><info><name>a"
       "</name></info><info><name>b</name></info></aggregates></t>",
       "t[shape=polygon,sides=4,label=\"t\\ne\\n(a b )\"];\n"},
      {"aggregation alone", kTransition, kAggregation,
       "<t name='t'><info><event>e</event></info><aggregates><info><name>a"
       "</name></info></aggregates></t>",
       "t[shape=polygon,sides=4,label=\"t\\n(a )\"];\n"},
      {"place_aggregation leaves transitions alone", kTransition,
       kPlaceAggregation,
       "<t name='t'><info/><aggregates><info><name>a</name></info>"
       "</aggregates></t>",
       "t[shape=polygon,sides=4,label=\"t\"];\n"},
      {"joint transition", kTransition, kNone, "<t name='t' joint='true'/>",
       "t[shape=polygon,sides=4,label=\"t\",style=filled];\n"},
      {"texts escaped, label breaks kept", kTransition, kAll,
       "<t name='node'><info><event>say \"hi\"</event><mscdocument>a&#10;b"
       "</mscdocument><filename>C:\\f</filename></info></t>",
       "\"node\"[shape=polygon,sides=4,label=\"node\\nsay \\\"hi\\\"\\na\\nb"
       "\\nC:\\\\f::a\\nb\"];\n"},
  };
  for (const LineRow& row : rows)
    EXPECT_EQ(line_of(row), row.line) << row.label;
}

// Up to 100 units give one unlabelled line each; from 101 on, a single line carries the count as
// its label. Zero and negative counts give an empty text, down to INT32_MIN, which has no positive
// counterpart in int32_t. Both ends are written as IDs, so edge is quoted and -3 is not.
TEST(DotLinesTest, ArcLines) {
  const struct {
    const char* from;
    const char* to;
    int32_t units;
    std::string lines;
  } kRows[] = {
      {"p1", "t 1", 1, "p1 -> \"t 1\"\n"},
      {"-3", "edge", 2, "-3 -> \"edge\"\n-3 -> \"edge\"\n"},
      {"p", "t", 0, ""},
      {"p", "t", -5, ""},
      {"p", "t", INT32_MIN, ""},
      {"p", "t", 101, "p -> t [label=\"101\"]\n"},
      {"a b", "t", INT32_MAX, "\"a b\" -> t [label=\"2147483647\"]\n"},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(arc_lines(row.from, row.to, row.units), row.lines)
        << row.from << " -> " << row.to << " x" << row.units;
  }
  // The last count drawn one arrow a unit.
  std::string hundred;
  // Together with the row for 101 this pins the switch to a label from both sides.
  for (int i = 0; i < 100; ++i) hundred += "p -> t\n";
  EXPECT_EQ(arc_lines("p", "t", 100), hundred);
}

}  // namespace
