/*
 * Checks read_net, which fills three maps from a net document, and is_net_consistent, which looks
 * at two finished maps. Reader rows are written to a scratch file and read while standard output
 * is captured; then the return value, the output and a canonical text of the maps are compared.
 * Places are read first, then transitions, then arcs, whose ends must be names declared by the
 * first two lists. A fault ends the reading with one message but leaves in the maps what was
 * entered before it.
 */
#include "foldwick/read_net.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/foldwick/net_text.h"
#include "tests/scratch_path.h"

namespace {

std::string file_with(const std::string& bytes) {
  return scratch_file_with("read_net_test", bytes);
}

// A document with the three lists holding the given items.
std::string net(const std::string& places, const std::string& transitions,
                const std::string& edges) {
  // The pieces go in as raw XML without escaping, so a row can put comments, text or white space
  // into a list. An empty piece leaves a list element without children, which gets another message
  // than a missing list: "No transitions found" against "No transitionlist found".
  return "<petrinet><placelist>" + places + "</placelist><transitionlist>" +
         transitions + "</transitionlist><edgelist>" + edges +
         "</edgelist></petrinet>";
}

// Rows that use only p1 still expect A p2 {p2}: declaring a place enters its set, while a P line
// needs an arc unit.
const char kP1P2[] = "<place name=\"p1\"/><place name=\"p2\"/>";
const char kT1[] = "<transition name=\"t1\"/>";

struct ReadRow {
  const char* label;
  std::string document;
  // Empty for a document that is read, otherwise one message with its line feed. The blank at the
  // end of "Wrong edge " is part of the expected text.
  const char* output;  // standard output of the reader
  const char* net;     // net_text() of the maps afterwards
};

struct ReadResult {
  bool read;
  std::string output;
  std::string net;
};

ReadResult read_document(const std::string& document) {
  // New maps for each document, so no row sees names from an earlier one. NetMaps refers to them,
  // which is why they show the reader's entries afterwards.
  NodeMap p_map, t_map;
  AggregationMap aggregation_map;
  ::testing::internal::CaptureStdout();
  // The result is kept rather than checked here, so that the capture is ended on failure too,
  // before the next row starts its own.
  const bool read =
      read_net(file_with(document), NetMaps{p_map, t_map, aggregation_map});
  const std::string output = ::testing::internal::GetCapturedStdout();
  return {read, output, net_text(p_map, t_map, aggregation_map)};
}

// Taking the array by reference lets N be deduced, so the loop covers the whole table. One
// expected return value serves all rows, hence separate tables for successes and faults.
template <size_t N>
void expect_rows(const ReadRow (&rows)[N], bool read) {
  for (const ReadRow& row : rows) {
    const ReadResult result = read_document(row.document);
    EXPECT_EQ(result.read, read) << row.label;
    EXPECT_EQ(result.output, row.output) << row.label;
    EXPECT_EQ(result.net, row.net) << row.label;
  }
}

// An arc of multiplicity k adds k copies to the outputs of its start and to the inputs of its end,
// so 3 and 2 in the same direction make 5 on both sides. A count of 0 or less enters nothing, not
// even an empty record. A value with a trailing blank counts as 1, as does an absent attribute.
// Two arcs of 2147483647 add up to 4294967294, which int32_t could not hold.
TEST(ReadNetTest, BuildsTheNet) {
  // Where x is both kinds, an arc that starts at x starts at the place: x to x runs from place x
  // to transition x and shows in P x out{t x} and T x in{p x}. The arc from t to x ends at the
  // place, as t is a transition.
  const ReadRow rows[] = {
      {"two places, one transition, multiplicities 2 and absent",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"2\"/>"
           "<edge from=\"t1\" to=\"p2\"/>"),
       "",
       "P p1 in{} out{t1*2}\nP p2 in{t1} out{}\nT t1 in{p1*2} out{p2}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"a place without arcs has its set but no entry",
       net(std::string(kP1P2) + "<place name=\"p3\"/>", kT1,
           "<edge from=\"p1\" to=\"t1\"/><edge from=\"t1\" to=\"p2\"/>"),
       "",
       "P p1 in{} out{t1}\nP p2 in{t1} out{}\nT t1 in{p1} out{p2}\n"
       "A p1 {p1}\nA p2 {p2}\nA p3 {p3}\nA t1 {t1}\n"},
      {"multiplicity 3 gives three copies on both sides",
       net(kP1P2, kT1, "<edge from=\"p1\" to=\"t1\" multiplicity=\"3\"/>"), "",
       "P p1 in{} out{t1*3}\nT t1 in{p1*3} out{}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"two arcs in the same direction add up",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"3\"/>"
           "<arc from=\"p1\" to=\"t1\" multiplicity=\"2\"/>"),
       "",
       "P p1 in{} out{t1*5}\nT t1 in{p1*5} out{}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"arcs in both directions",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\"/><edge from=\"t1\" to=\"p1\"/>"),
       "",
       "P p1 in{t1} out{t1}\nT t1 in{p1} out{p1}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"multiplicity 0 creates no entry",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"0\"/>"
           "<edge from=\"t1\" to=\"p2\"/>"),
       "",
       "P p2 in{t1} out{}\nT t1 in{} out{p2}\nA p1 {p1}\nA p2 {p2}\nA t1 "
       "{t1}\n"},
      {"a negative multiplicity is no arc unit",
       net(kP1P2, kT1, "<edge from=\"p1\" to=\"t1\" multiplicity=\"-2\"/>"), "",
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"an unreadable multiplicity counts one",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"3 \"/>"
           "<edge from=\"t1\" to=\"p2\" Multiplicity=\"4\"/>"),
       "",
       "P p1 in{} out{t1}\nP p2 in{t1} out{}\nT t1 in{p1} out{p2}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"the largest multiplicity is one entry per side",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"2147483647\"/>"
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"2147483647\"/>"),
       "",
       "P p1 in{} out{t1*4294967294}\nT t1 in{p1*4294967294} out{}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
      {"a name both place and transition: one set, an entry in each map",
       net("<place name=\"x\"/><place name=\"p\"/>",
           "<transition name=\"x\"/><transition name=\"t\"/>",
           "<edge from=\"x\" to=\"t\"/><edge from=\"t\" to=\"x\"/>"
           "<edge from=\"p\" to=\"x\"/><edge from=\"x\" to=\"x\"/>"),
       "",
       "P p in{} out{x}\nP x in{t} out{t x}\n"
       "T t in{x} out{x}\nT x in{p x} out{}\n"
       "A p {p}\nA t {t}\nA x {x}\n"},
      {"a name listed twice is declared once",
       net("<place name=\"p\"/><place name=\"p\" joint=\"true\"/>", kT1,
           "<edge from=\"p\" to=\"t1\"/>"),
       "", "P p in{} out{t1}\nT t1 in{p} out{}\nA p {p}\nA t1 {t1}\n"},
      {"lists in any order, other children and item names free",
       "<petrinet><edgelist><e from=\"p\" to=\"t\"/></edgelist><other/>"
       "<transitionlist><place name=\"t\"><info/></place></transitionlist>"
       "<placelist><edge name=\"p\"><aggregates/></edge></placelist>"
       "</petrinet>",
       "", "P p in{} out{t}\nT t in{p} out{}\nA p {p}\nA t {t}\n"},
      {"names are bytes: case, blanks and the empty name count",
       net("<place name=\"\"/><place name=\" p\"/><place name=\"P\"/>",
           "<transition name=\"t\"/>",
           "<edge from=\"\" to=\"t\"/><edge from=\" p\" to=\"t\"/>"
           "<edge from=\"t\" to=\"P\"/>"),
       "",
       "P  in{} out{t}\nP  p in{} out{t}\nP P in{t} out{}\n"
       "T t in{ p} out{P}\n"
       "A  {}\nA  p { p}\nA P {P}\nA t {t}\n"},
      {"processing instructions are no items",
       net("<?pi a?><place name=\"p\"/>", "<?pi b?><transition name=\"t\"/>",
           "<?pi c?><edge from=\"p\" to=\"t\"/><?pi d?>"),
       "", "P p in{} out{t}\nT t in{p} out{}\nA p {p}\nA t {t}\n"},
  };
  expect_rows(rows, true);
}

// The rows also pin the order of the checks. A missing transitionlist is reported only after the
// places are in, so A p1 remains. An arc without a to reports just that, even if its from is
// undeclared. Multiplicity does not excuse a wrong pair of ends: 0 between two places is still a
// fault.
TEST(ReadNetTest, StopsAtTheFirstFault) {
  // What the maps hold once both node lists are read and no arc has been entered.
  const char kSets[] = "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n";
  // Comments and text count as items and fail for lack of a name or a from. A no-break space is
  // such text, since XML does not treat it as white space, whereas a list of only blanks, tabs and
  // line feeds counts as empty.
  const ReadRow rows[] = {
      {"not well-formed", "<petrinet><placelist></petrinet>",
       "Can't open input file\n", ""},
      {"empty file", "", "Can't open input file\n", ""},
      {"root of another name", "<Petrinet/>", "Wrong input file\n", ""},
      {"neither list: only the first message",
       "<petrinet><edgelist><edge from=\"a\" to=\"b\"/></edgelist></petrinet>",
       "No placelist found\n", ""},
      {"empty-element placelist",
       "<petrinet><placelist/><transitionlist/></petrinet>",
       "No places found\n", ""},
      {"placelist of white space", net(" \n\t ", kT1, ""), "No places found\n",
       ""},
      {"second place item without name",
       net("<place name=\"p1\"/><place/>", kT1, ""),
       "Can't find the place name\n", "A p1 {p1}\n"},
      {"attribute Name is no name", net("<place Name=\"p1\"/>", kT1, ""),
       "Can't find the place name\n", ""},
      {"comment before the first place",
       net("<!-- c --><place name=\"p1\"/>", kT1, ""),
       "Can't find the place name\n", ""},
      {"a no-break space between places",
       net("<place name=\"p1\"/>\xC2\xA0<place name=\"p2\"/>", kT1, ""),
       "Can't find the place name\n", "A p1 {p1}\n"},
      {"no transitionlist",
       "<petrinet><placelist><place name=\"p1\"/></placelist></petrinet>",
       "No transitionlist found\n", "A p1 {p1}\n"},
      {"empty transitionlist", net("<place name=\"p1\"/>", "", ""),
       "No transitions found\n", "A p1 {p1}\n"},
      {"text inside transitionlist", net("<place name=\"p1\"/>", "x", ""),
       "Can't find the transition name\n", "A p1 {p1}\n"},
      {"no edgelist",
       "<petrinet><placelist><place name=\"p1\"/></placelist>"
       "<transitionlist><transition name=\"t1\"/></transitionlist></petrinet>",
       "No edgelist found\n", "A p1 {p1}\nA t1 {t1}\n"},
      {"empty edgelist", net(kP1P2, kT1, ""), "No edges found\n", kSets},
      {"arc without from", net(kP1P2, kT1, "<edge to=\"t1\"/>"),
       "Can't find the from edge\n", kSets},
      {"comment inside edgelist", net(kP1P2, kT1, "<!-- c -->"),
       "Can't find the from edge\n", kSets},
      {"arc without to whose from is undeclared",
       net(kP1P2, kT1, "<edge from=\"nowhere\"/>"), "Can't find the to edge\n",
       kSets},
      {"place to place", net(kP1P2, kT1, "<edge from=\"p1\" to=\"p2\"/>"),
       "Wrong edge \n", kSets},
      {"place to place with multiplicity 0",
       net(kP1P2, kT1, "<edge from=\"p1\" to=\"p2\" multiplicity=\"0\"/>"),
       "Wrong edge \n", kSets},
      {"transition to transition",
       net(kP1P2, kT1, "<edge from=\"t1\" to=\"t1\"/>"), "Wrong edge \n",
       kSets},
      {"from an undeclared name",
       net(kP1P2, kT1, "<edge from=\"x\" to=\"t1\"/>"), "Wrong edge \n", kSets},
      {"to an undeclared name",
       net(kP1P2, kT1, "<edge from=\"t1\" to=\"T1\"/>"), "Wrong edge \n",
       kSets},
      {"name both kinds is read as a place when it starts the arc",
       net("<place name=\"x\"/><place name=\"p\"/>", "<transition name=\"x\"/>",
           "<edge from=\"x\" to=\"p\"/>"),
       "Wrong edge \n", "A p {p}\nA x {x}\n"},
      {"arcs read before the fault stay",
       net(kP1P2, kT1,
           "<edge from=\"p1\" to=\"t1\" multiplicity=\"2\"/>"
           "<edge from=\"p2\" to=\"p1\"/>"),
       "Wrong edge \n",
       "P p1 in{} out{t1*2}\nT t1 in{p1*2} out{}\n"
       "A p1 {p1}\nA p2 {p2}\nA t1 {t1}\n"},
  };
  expect_rows(rows, false);
}

TEST(ReadNetTest, MissingFile) {
  NodeMap p_map, t_map;
  AggregationMap aggregation_map;
  ::testing::internal::CaptureStdout();
  // A file that does not exist gives the same message and result as one that is not well-formed.
  EXPECT_FALSE(read_net(::testing::TempDir() + "no such net.xml",
                        NetMaps{p_map, t_map, aggregation_map}));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Can't open input file\n");
}

// Each inconsistent row breaks the rule at a single neighbour. In the last one place p has p as an
// output: the name exists, but only as a place, and it would have to be a key of t_map.
TEST(IsNetConsistentTest, EveryNeighbourIsAKeyOfTheOtherMap) {
  // An empty string stands for no neighbour here, so arcs("", "") gives a record with two empty
  // multisets, which names nothing and therefore passes.
  const auto arcs = [](const char* input, const char* output) {
    NodeArcs record;
    if (*input) record.inputs.insert(input);
    if (*output) record.outputs.insert(output);
    return record;
  };
  const struct {
    const char* label;
    NodeMap p_map;
    NodeMap t_map;
    bool consistent;
  } rows[] = {
      {"empty maps", {}, {}, true},
      {"closed net", {{"p", arcs("t", "t")}}, {{"t", arcs("p", "p")}}, true},
      {"entries with empty multisets", {{"p", arcs("", "")}}, {}, true},
      {"transition output names no place",
       {{"p", arcs("", "t")}},
       {{"t", arcs("p", "q")}},
       false},
      {"transition input names no place", {}, {{"t", arcs("p", "")}}, false},
      {"place input names no transition", {{"p", arcs("u", "")}}, {}, false},
      {"place output names a place",
       {{"p", arcs("", "p")}},
       {{"t", arcs("", "")}},
       false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(is_net_consistent(row.p_map, row.t_map), row.consistent)
        << row.label;
}

}  // namespace
