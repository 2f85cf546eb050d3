#include "netdoc/written_form.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/mstream.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "netdoc/net_document.h"
#include "tests/scratch_path.h"

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Loads `xml` as a net document is loaded, from memory.
bool load_text(const std::string& xml, wxXmlDocument& document) {
  wxMemoryInputStream stream(xml.data(), xml.size());
  return document.Load(stream, "UTF-8", 0);
}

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
       f.text("x");
       f.end_element();
     },
     "<a>\n  <b/>x</a>"},
    {"escaping in text: <, > and & only",
     [](WrittenForm& f) {
       f.start_element("a");
       f.text("<b> & \"c\" 'd' \t\n\xC3\xA9");
       f.end_element();
     },
     "<a>&lt;b&gt; &amp; \"c\" 'd' \t\n\xC3\xA9</a>"},
    {"escaping in attributes: also the double quote",
     [](WrittenForm& f) {
       f.start_element("a");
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
  std::istringstream lines(out);
  std::string line;
  for (size_t i = 0; i < sizeof kLines / sizeof *kLines; ++i) {
    ASSERT_TRUE(std::getline(lines, line)) << "line " << i + 1 << " missing";
    EXPECT_EQ(line, kLines[i]) << "line " << i + 1;
  }
  EXPECT_FALSE(std::getline(lines, line)) << "extra line: " << line;
  EXPECT_EQ(out.back(), '\n');
}

TEST(SaveDocumentTest, WritesBytesOrFails) {
  const std::string path = scratch_path("written_form_test");
  {
    std::ofstream old(path);
    old << "an older, longer content that must be gone";
  }
  ASSERT_TRUE(save_document(path, "<a/>\n"));
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "<a/>\n");
  std::remove(path.c_str());

  // A directory cannot be opened as a file.
  EXPECT_FALSE(save_document(::testing::TempDir(), "<a/>\n"));
}

std::string content_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The names in `directory`, sorted, "." and ".." left out.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

class SaveDocumentFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/save_document_test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    directory_ = name;
  }
  void TearDown() override {
    for (const std::string& name : names_in(directory_))
      std::remove((directory_ + "/" + name).c_str());
    ::rmdir(directory_.c_str());
  }
  std::string directory_;
};

// A save that failed midway used to leave the output truncated to what had
// been written: the former reduced net was lost and half a new one stood in
// its place.
TEST_F(SaveDocumentFailureTest, FailedWriteKeepsTheFormerFile) {
  const std::string path = directory_ + "/net_reduced.xml";
  ASSERT_TRUE(save_document(path, "former content\n"));

  // Writes beyond the limit fail with EFBIG, as on a full disk.
  rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = save_document(path, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(content_of(path), "former content\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net_reduced.xml"});
}

TEST_F(SaveDocumentFailureTest, ReplacesTheFileALinkNamesAndKeepsItsMode) {
  const std::string target = directory_ + "/target.xml";
  const std::string link = directory_ + "/link.xml";
  ASSERT_TRUE(save_document(target, "old\n"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("target.xml", link.c_str()), 0);

  ASSERT_TRUE(save_document(link, "new\n"));
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(content_of(target), "new\n");
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(directory_),
            (std::vector<std::string>{"link.xml", "target.xml"}));
}

TEST(SaveDocumentTest, WritesADeviceInPlace) {
  EXPECT_TRUE(save_document("/dev/null", "<a/>\n"));
  struct stat info;
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_FALSE(save_document("/dev/full", "<a/>\n"));
  EXPECT_FALSE(save_document("", "<a/>\n"));
}

}  // namespace
