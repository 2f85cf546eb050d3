/*
 * Runs the whole tool on small faulty nets and checks what a failed reading leaves behind. Each
 * table entry is written to a scratch input file, the tool runs while standard output is captured,
 * and then its result, its message and both output files are checked. The directory and its paths
 * are shared by all entries, so the files are set up anew before each run.
 */
#include "matwick/write_incidence_matrices.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Collects what is written to std::cout while it lives.
class CoutCapture {
 public:
  // Swapping the buffer returns the old one, which is kept for the destructor.
  CoutCapture() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
  // Without this, std::cout would go on writing to a buffer that dies with the object.
  ~CoutCapture() { std::cout.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  // Must stay declared before saved_, because the initializer of saved_ already uses its buffer.
  std::ostringstream text_;
  std::streambuf* saved_;
};

// A file that cannot be opened reads as empty text, so a matrix file that has vanished also fails
// the comparison with its earlier text.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// tool opens it.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// These lists are sound by themselves, so a table entry is faulty only where it leaves one out or
// replaces it. They must stay above kRows, which is built from them at start-up in order of
// definition.
const std::string kPlaces =
    "<placelist><place name=\"p\"/><place name=\"q\"/></placelist>";
const std::string kTransitions =
    "<transitionlist><transition name=\"t\"/><transition name=\"u\"/>"
    "</transitionlist>";
const std::string kArcs =
    "<edgelist><edge from=\"p\" to=\"t\"/><edge from=\"t\" to=\"q\"/>"
    "</edgelist>";

// The declaration and its line break take 22 characters and the root tag 10, so cutting a net at
// 40 characters ends it inside the placelist tag.
std::string net(const std::string& lists) {
  return "<?xml version=\"1.0\"?>\n<petrinet>" + lists + "</petrinet>\n";
}

std::string net_with_arcs(const std::string& arcs) {
  return net(kPlaces + kTransitions + "<edgelist>" + arcs + "</edgelist>");
}

// The message is all that standard output should hold, so a second message after it fails the
// entry too.
struct ReadingRow {
  const char* name;
  std::string document;
  const char* message;
};

// Each document also holds a later fault where it can, which must go
// unreported: the first message ends the reading.
const ReadingRow kRows[] = {
    {"not well-formed", net(kPlaces).substr(0, 40), "Can't open input file\n"},
    {"empty file", "", "Can't open input file\n"},
    {"root not petrinet", "<net>" + kPlaces + kTransitions + kArcs + "</net>",
     "Wrong input file\n"},
    {"no placelist", net(kTransitions + kArcs), "No placelist found\n"},
    {"placelist of white space only",
     net("<placelist> \n\t</placelist>" + kTransitions), "No places found\n"},
    {"place without name",
     net("<placelist><place name=\"p\"/><place Name=\"q\"/></placelist>"),
     "Can't find the place name\n"},
    {"comment as a place item",
     net("<placelist><!-- c --><place name=\"p\"/></placelist>" + kTransitions +
         kArcs),
     "Can't find the place name\n"},
    {"no transitionlist", net(kPlaces + "<transitionlist2/>"),
     "No transitionlist found\n"},
    {"no transitions", net(kPlaces + "<transitionlist/>" + kArcs),
     "No transitions found\n"},
    {"transition without name",
     net(kPlaces + "<transitionlist><transition/></transitionlist>"),
     "Can't find the transition name\n"},
    {"no edgelist", net(kPlaces + kTransitions), "No edgelist found\n"},
    {"no edges", net(kPlaces + kTransitions + "<edgelist></edgelist>"),
     "No edges found\n"},
    {"arc without from", net_with_arcs("<edge to=\"t\"/><edge/>"),
     "Can't find the from edge\n"},
    {"arc without to, from naming nothing", net_with_arcs("<edge from=\"x\"/>"),
     "Can't find the to edge\n"},
    {"from naming nothing", net_with_arcs("<edge from=\"x\" to=\"t\"/>"),
     "Wrong edge \n"},
    {"place to place", net_with_arcs("<edge from=\"p\" to=\"q\"/>"),
     "Wrong edge \n"},
    {"transition to transition", net_with_arcs("<edge from=\"t\" to=\"u\"/>"),
     "Wrong edge \n"},
    {"name of both kinds starting an arc to a place",
     net(kPlaces + "<transitionlist><transition name=\"p\"/></transitionlist>"
                   "<edgelist><edge from=\"p\" to=\"q\"/></edgelist>"),
     "Wrong edge \n"},
    {"fault in the last arc",
     net_with_arcs("<edge from=\"p\" to=\"t\"/><edge from=\"t\" to=\"q\"/>"
                   "<edge from=\"q\" to=\"x\"/>"),
     "Wrong edge \n"},
};

// Every reading error is reported alone and leaves the files as they were:
// an earlier matrix file keeps its text, no transposed file comes into being.
TEST(WriteIncidenceMatricesTest, ReadingErrors) {
  // mkdtemp writes the directory's real name over the six X characters, so it needs a string it
  // may change.
  std::string scratch = testing::TempDir() + "matwick_XXXXXX";
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::string input = scratch + "/net.xml";
  const std::string matrix = scratch + "/net.txt";
  const std::string transposed = scratch + "/net_tr.txt";
  for (const ReadingRow& row : kRows) {
    write_file(input, row.document);
    // Known text from before the run shows whether the tool opened the file for writing, even if
    // it wrote nothing.
    write_file(matrix, "earlier run\n");
    ::remove(transposed.c_str());
    // Both results are declared outside the block because they are checked after the capture has
    // ended and std::cout has its own buffer back.
    bool written;
    std::string printed;
    {
      CoutCapture capture;
      written = write_incidence_matrices(input, matrix, transposed);
      printed = capture.text();
    }
    EXPECT_FALSE(written) << row.name;
    EXPECT_EQ(printed, row.message) << row.name;
    EXPECT_EQ(read_file(matrix), "earlier run\n") << row.name;
    EXPECT_FALSE(exists(transposed)) << row.name;
  }
  ::remove(input.c_str());
  ::remove(matrix.c_str());
  ::rmdir(scratch.c_str());
}

}  // namespace
