#include "toolstart/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

// Every test gets a folder of its own, so that a file left behind shows.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::TempDir() + "output_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(&name[0]), nullptr);
    directory_ = name;
  }
  void TearDown() override {
    for (const std::string& name : names_in(directory_))
      std::remove((directory_ + "/" + name).c_str());
    ::rmdir(directory_.c_str());
  }
  std::string path(const char* name) const { return directory_ + "/" + name; }

  std::string directory_;
};

// Writes beyond RLIMIT_FSIZE fail with EFBIG, as writes to a full disk fail
// with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit small = old_limit_;
    small.rlim_cur = bytes;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_;
  void (*old_handler_)(int);
};

TEST_F(OutputFileTest, ReplacesAnOlderLongerFile) {
  const std::string file = path("net_reduced.xml");
  std::ofstream(file) << "an older, longer content that must be gone";
  ASSERT_TRUE(write_whole_file(file, "<a/>\n"));
  EXPECT_EQ(content_of(file), "<a/>\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net_reduced.xml"});
}

// A write that failed midway used to leave the output truncated to what had
// been written: the former file was lost and half a new one stood in its
// place.
TEST_F(OutputFileTest, FailedWriteKeepsTheFormerFile) {
  const std::string file = path("net.txt");
  ASSERT_TRUE(write_whole_file(file, "former content\n"));
  bool written;
  {
    FileSizeLimit limit(4096);
    written = write_whole_file(file, std::string(100000, 'x'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(content_of(file), "former content\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net.txt"});
}

// The matrix and dot files are streamed piece by piece: a failure in the
// middle of the stream must cost nothing either.
TEST_F(OutputFileTest, FailedStreamKeepsTheFormerFile) {
  const std::string file = path("net.dot");
  ASSERT_TRUE(write_whole_file(file, "former content\n"));
  bool committed;
  {
    FileSizeLimit limit(4096);
    OutputFile out;
    ASSERT_TRUE(out.open(file));
    for (int i = 0; i < 100000; ++i) out.stream() << "p" << i << " -> t\n";
    EXPECT_FALSE(out.stream().good());
    committed = out.commit();
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ(content_of(file), "former content\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net.dot"});
}

TEST_F(OutputFileTest, NothingReachesTheTargetBeforeTheCommit) {
  const std::string file = path("net.log");
  ASSERT_TRUE(write_whole_file(file, "former log\n"));
  {
    OutputFile out;
    ASSERT_TRUE(out.open(file));
    out.stream() << "A:p,t,q reduced\n";
    out.stream().flush();
    EXPECT_EQ(content_of(file), "former log\n");
  }
  // Never committed: the new file is gone and the former one stays.
  EXPECT_EQ(content_of(file), "former log\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net.log"});
}

TEST_F(OutputFileTest, LargePiecesArriveWhole) {
  const std::string file = path("m.txt");
  std::string big(3 * 65536 + 17, '0');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = ' ';
  OutputFile out;
  ASSERT_TRUE(out.open(file));
  out.stream() << "5 6\n";
  out.stream().write(big.data(), big.size());
  out.stream() << '\n';
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(content_of(file), "5 6\n" + big + "\n");
}

TEST_F(OutputFileTest, ReplacesTheFileALinkNamesAndKeepsItsMode) {
  const std::string target = path("target.xml");
  const std::string link = path("link.xml");
  ASSERT_TRUE(write_whole_file(target, "old\n"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("target.xml", link.c_str()), 0);

  ASSERT_TRUE(write_whole_file(link, "new\n"));
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(content_of(target), "new\n");
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(directory_),
            (std::vector<std::string>{"link.xml", "target.xml"}));
}

TEST_F(OutputFileTest, DanglingLinkIsReplacedByTheFile) {
  const std::string link = path("out.dot");
  ASSERT_EQ(::symlink("nowhere/at/all", link.c_str()), 0);
  ASSERT_TRUE(write_whole_file(link, "digraph PN\n{\n}\n"));
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(content_of(link), "digraph PN\n{\n}\n");
}

// A file with a second name is written in place, as a plain write would:
// replacing it would leave the other name with the former content.
TEST_F(OutputFileTest, FileWithTwoNamesIsWrittenInPlace) {
  const std::string file = path("a.dot");
  const std::string other = path("b.dot");
  std::ofstream(file) << "a former content, longer than the new one\n";
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  ASSERT_TRUE(write_whole_file(file, "new\n"));
  EXPECT_EQ(content_of(other), "new\n");
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(names_in(directory_), (std::vector<std::string>{"a.dot", "b.dot"}));
}

// Extended attributes, an access control list among them, belong to the
// file they were set on: a new file in its place would lose them.
TEST_F(OutputFileTest, FileWithExtendedAttributesIsWrittenInPlace) {
  const std::string file = path("shared.dot");
  std::ofstream(file) << "a former content, longer than the new one\n";
  if (::setxattr(file.c_str(), "user.origin", "team", 4, 0) != 0)
    GTEST_SKIP() << "no extended attributes here";
  struct stat before, after;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ASSERT_TRUE(write_whole_file(file, "new\n"));
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(content_of(file), "new\n");
  char value[8];
  EXPECT_EQ(::getxattr(file.c_str(), "user.origin", value, sizeof value), 4);
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"shared.dot"});
}

// The content a set-user-ID or set-group-ID bit was given for is gone.
TEST_F(OutputFileTest, ReplacementDropsTheSetIdBits) {
  const std::string file = path("s.dot");
  ASSERT_TRUE(write_whole_file(file, "old\n"));
  ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
  ASSERT_TRUE(write_whole_file(file, "new\n"));
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// What becomes of the target while the content is written counts, not what
// it was when it was opened: the commit looks again. Each row opens
// "out.dot", writes, lets something happen in the folder, and commits. The
// decision used to be taken at the open, so that a mode narrowed meanwhile
// was undone, a second name or a flag given meanwhile was lost, and a name
// taken meanwhile was overwritten.
TEST_F(OutputFileTest, TheCommitDecidesFromTheTargetAsItIsThen) {
  // Returns false where the file system cannot do it.
  using Event = std::function<bool(const std::string& folder)>;
  const struct {
    const char* row;
    bool existed;  // "out.dot" held "old\n" before the open
    Event meanwhile;
    bool committed;
    std::vector<std::pair<std::string, std::string>> files;  // all of them
    bool in_place;  // the file opened at the start took the content
    mode_t mode;    // of "out.dot" afterwards, 0 for any
  } kRows[] = {
      {"mode narrowed",
       true,
       [](const std::string& folder) {
         return ::chmod((folder + "/out.dot").c_str(), 0600) == 0;
       },
       true,
       {{"out.dot", "new\n"}},
       false,
       0600},
      {"second name given",
       true,
       [](const std::string& folder) {
         return ::link((folder + "/out.dot").c_str(),
                       (folder + "/b.dot").c_str()) == 0;
       },
       true,
       {{"b.dot", "new\n"}, {"out.dot", "new\n"}},
       true,
       0},
      {"extended attribute set",
       true,
       [](const std::string& folder) {
         return ::setxattr((folder + "/out.dot").c_str(), "user.origin", "team",
                           4, 0) == 0;
       },
       true,
       {{"out.dot", "new\n"}},
       true,
       0},
      {"no-dump flag set",
       true,
       [](const std::string& folder) {
         const int fd = ::open((folder + "/out.dot").c_str(), O_RDONLY);
         int flags = 0;
         const bool set =
             ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_NODUMP_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
         ::close(fd);
         return set;
       },
       true,
       {{"out.dot", "new\n"}},
       true,
       0},
      {"file moved away, another put at its name",
       true,
       [](const std::string& folder) {
         const std::string name = folder + "/out.dot";
         if (::rename(name.c_str(), (folder + "/moved.dot").c_str()) != 0)
           return false;
         std::ofstream(name) << "other\n";
         return true;
       },
       true,
       {{"moved.dot", "new\n"}, {"out.dot", "other\n"}},
       true,
       0},
      {"free name taken",
       false,
       [](const std::string& folder) {
         std::ofstream(folder + "/out.dot") << "other\n";
         return true;
       },
       false,
       {{"out.dot", "other\n"}},
       false,
       0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.row);
    TearDown();
    SetUp();
    const std::string file = path("out.dot");
    int original = -1;
    if (row.existed) {
      std::ofstream(file) << "old\n";
      original = ::open(file.c_str(), O_RDONLY);
      ASSERT_GE(original, 0);
    }
    OutputFile out;
    ASSERT_TRUE(out.open(file));
    out.stream() << "new\n";
    if (!row.meanwhile(directory_)) {
      ::close(original);
      std::printf("skipped %s: not on this file system\n", row.row);
      continue;
    }
    EXPECT_EQ(out.commit(), row.committed);
    std::vector<std::string> names;
    for (const auto& [name, content] : row.files) {
      names.push_back(name);
      EXPECT_EQ(content_of(path(name.c_str())), content) << name;
    }
    EXPECT_EQ(names_in(directory_), names);
    if (original >= 0) {
      char held[16] = {};
      EXPECT_EQ(::pread(original, held, sizeof held - 1, 0) == 4 &&
                    std::string(held) == "new\n",
                row.in_place);
      ::close(original);
    }
    struct stat info;
    if (row.mode != 0 && ::stat(file.c_str(), &info) == 0) {
      EXPECT_EQ(info.st_mode & 07777, row.mode);
    }
  }
}

// A signal that ends the process takes the new files of every file under
// way with it; the files they were to replace stay as they were.
TEST_F(OutputFileTest, EndingSignalsRemoveTheNewFiles) {
  const std::string log = path("net.log");
  ASSERT_TRUE(write_whole_file(log, "former log\n"));
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                              SIGPWR,  SIGIO,   SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    signals.push_back(signal);
  for (int signal : signals) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      std::signal(signal, SIG_DFL);
      guard_output_files_against_signals();
      OutputFile first, second;
      if (!first.open(log) || !second.open(path("net_reduced.xml"))) _exit(2);
      first.stream() << "A:p,t,q reduced\n";
      second.stream() << "<petrinet/>\n";
      ::raise(signal);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal << " status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(names_in(directory_), std::vector<std::string>{"net.log"});
    EXPECT_EQ(content_of(log), "former log\n");
  }
}

// A file grown past the size limit is a failed write, reported, and the
// process goes on to its other files.
TEST_F(OutputFileTest, TheFileSizeLimitIsAFailedWrite) {
  const std::string file = path("big.dot");
  ASSERT_TRUE(write_whole_file(file, "former graph\n"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    guard_output_files_against_signals();
    const rlimit small = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    _exit(write_whole_file(file, std::string(100000, 'x')) ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(content_of(file), "former graph\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{"big.dot"});
}

// A reader that has gone makes the write fail, not the process end.
TEST(OutputFilePipeTest, ABrokenPipeIsAFailedWrite) {
  guard_output_files_against_signals();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const std::string writer = "/dev/fd/" + std::to_string(ends[1]);
  EXPECT_FALSE(write_whole_file(writer, "digraph PN\n{\n}\n"));
  ::close(ends[1]);
}

// A target whose name leaves no room for the new file's suffix still gets
// its new file beside it.
TEST_F(OutputFileTest, LongestNameStillReplaced) {
  const std::string name(255, 'n');
  const std::string file = directory_ + "/" + name;
  ASSERT_TRUE(write_whole_file(file, "old\n"));
  ASSERT_TRUE(write_whole_file(file, "new\n"));
  EXPECT_EQ(content_of(file), "new\n");
  EXPECT_EQ(names_in(directory_), std::vector<std::string>{name});
}

TEST_F(OutputFileTest, UnopenableTargetsFailAndCreateNothing) {
  const struct {
    const char* row;
    std::string path;
  } kRows[] = {
      {"missing folder", path("missing/net.txt")},
      {"a directory", directory_},
      {"empty name", ""},
  };
  for (const auto& row : kRows) {
    OutputFile out;
    EXPECT_FALSE(out.open(row.path)) << row.row;
    EXPECT_FALSE(out.is_open()) << row.row;
    out.stream() << "taken and dropped";
    EXPECT_FALSE(out.commit()) << row.row;
  }
  EXPECT_TRUE(names_in(directory_).empty());
}

// A path that names a descriptor the process was started with is that
// stream: written at its offset, appending where it appends, and what is
// written to it before and after stays. A file behind it used to be
// replaced, and what followed went into a file without a name.
TEST_F(OutputFileTest, WritesThroughADescriptorItWasStartedWith) {
  const std::string file = path("run.log");
  const std::string link = path("out.lnk");
  const struct {
    const char* row;
    int flags;
    std::string (*named)(int fd, const std::string& link);
  } kRows[] = {
      {"/dev/fd/N, appending", O_WRONLY | O_CREAT | O_APPEND,
       [](int fd, const std::string&) {
         return "/dev/fd/" + std::to_string(fd);
       }},
      {"/proc/self/fd/N, at the offset", O_WRONLY | O_CREAT,
       [](int fd, const std::string&) {
         return "/proc/self/fd/" + std::to_string(fd);
       }},
      {"a link to /dev/fd/N", O_WRONLY | O_CREAT,
       [](int fd, const std::string& link) {
         const std::string named = "/dev/fd/" + std::to_string(fd);
         return ::symlink(named.c_str(), link.c_str()) == 0 ? link
                                                            : std::string();
       }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.row);
    std::remove(file.c_str());
    std::remove(link.c_str());
    const int fd = ::open(file.c_str(), row.flags, 0644);
    ASSERT_GE(fd, 0);
    struct stat before, after;
    ASSERT_EQ(::fstat(fd, &before), 0);
    ASSERT_EQ(::write(fd, "header\n", 7), 7);
    const std::string named = row.named(fd, link);
    ASSERT_FALSE(named.empty());
    EXPECT_TRUE(write_whole_file(named, "digraph PN\n{\n}\n"));
    EXPECT_EQ(::write(fd, "footer\n", 7), 7);
    ::close(fd);
    EXPECT_EQ(content_of(file), "header\ndigraph PN\n{\n}\nfooter\n");
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

// A descriptor the process opened itself, closed on exec as every one the
// tools open, is no stream of the caller's, nor is one open for reading
// only: the path is opened as a file, as a plain write opens it.
TEST_F(OutputFileTest, DescriptorThatIsNoStreamOpensTheFile) {
  const std::string file = path("own.dot");
  const struct {
    const char* row;
    int flags;
  } kRows[] = {
      {"opened by the process itself", O_WRONLY | O_CREAT | O_CLOEXEC},
      {"open for reading only", O_RDONLY},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.row);
    std::ofstream(file) << "earlier, longer content\n";
    const int fd = ::open(file.c_str(), row.flags, 0644);
    ASSERT_GE(fd, 0);
    const std::string named = "/dev/fd/" + std::to_string(fd);
    EXPECT_TRUE(write_whole_file(named, "new\n"));
    ::close(fd);
    EXPECT_EQ(content_of(file), "new\n");
    EXPECT_FALSE(write_whole_file(named, "new\n"));
  }
}

TEST(OutputFileDeviceTest, WritesADeviceInPlace) {
  EXPECT_TRUE(write_whole_file("/dev/null", "<a/>\n"));
  struct stat info;
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_FALSE(write_whole_file("/dev/full", "<a/>\n"));
}

}  // namespace
