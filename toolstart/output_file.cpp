#include "toolstart/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "toolstart/byte_text.h"
#include "toolstart/path_parts.h"

namespace {

void report(const char* format, const std::string& path, int error) {
  errno = error;
  wxLogSysError(format, wx_escaped_from_bytes(path));
}

// The new files not yet in place, for a signal to remove before it ends the
// process. A signal handler can reach nothing but process-wide state, and
// may only load and store lock-free atomics. A slot holds the folder and the
// bytes of a name that its OutputFile keeps unchanged while the name is
// here; it is filled while the ending signals are held. No tool has more
// than two files under way at once.
struct PendingNewFile {
  std::atomic<int> folder{-1};
  std::atomic<const char*> name{nullptr};
};
constexpr int kPendingSlots = 8;
PendingNewFile pending_new_files[kPendingSlots];

void remember_new_file(int folder, const char* name) {
  for (PendingNewFile& slot : pending_new_files) {
    if (slot.name.load() != nullptr) continue;
    slot.folder = folder;
    slot.name = name;
    return;
  }
}

void forget_new_file(const char* name) {
  for (PendingNewFile& slot : pending_new_files) {
    const char* expected = name;
    if (slot.name.compare_exchange_strong(expected, nullptr)) return;
  }
}

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_new_files_and_end(int signal) {
  for (PendingNewFile& slot : pending_new_files) {
    const char* name = slot.name.exchange(nullptr);
    if (name != nullptr) ::unlinkat(slot.folder, name, 0);
  }
  // Blocked while this handler runs, the signal ends the process as soon as
  // the handler returns, with the status it would have had.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Holds back the ending signals while a new file is created and remembered,
// so that none can end the process between the two.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signal : kEndingSignals) ::sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The name of the new file: the target's with six random characters after a
// dot, shortened where the target's own name leaves no room for them.
std::string temporary_pattern(const std::string& target) {
  constexpr size_t kSuffix = 7;  // ".XXXXXX"
  std::string pattern = target;
  if (pattern.size() + kSuffix > NAME_MAX) pattern.resize(NAME_MAX - kSuffix);
  return pattern + ".XXXXXX";
}

// Creates a new file named after `target` in the folder open on `folder`,
// with a name no file had, and returns its descriptor and its name in
// `name`; -1 with errno set when it cannot.
int create_beside(int folder, const std::string& target, std::string& name) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  name = temporary_pattern(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != sizeof random) return -1;
    for (size_t i = 0; i < sizeof random; ++i)
      name[name.size() - sizeof random + i] =
          kLetters[random[i] % (sizeof kLetters - 1)];
    const int fd =
        ::openat(folder, name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool is_same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the folder in which the file open on `fd` stands, as the kernel
// reached it, and gives the file's name there. Returns the folder's
// descriptor, or -1 when the file cannot be found there now, as when it was
// removed since it was opened. Once the folder is open, no change to the
// path that led to it moves what is done in it.
int folder_of_open_file(int fd, const struct stat& opened, std::string& name) {
  std::string place(PATH_MAX, '\0');
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(self.c_str(), &place[0], place.size());
  if (size <= 0 || static_cast<size_t>(size) >= place.size()) return -1;
  place.resize(size);
  std::string folder_path;
  split_path(place, folder_path, name);
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat there;
  if (name.empty() ||
      ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(there.st_mode) || !is_same_file(there, opened)) {
    ::close(folder);
    return -1;
  }
  return folder;
}

// Whether the file open on `fd` has extended attributes, an access control
// list among them, which a new file would not have. A security label does
// not count: where the system sets them every file has one, and it gives
// the new file its own.
bool has_extended_attributes(int fd) {
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return false;
  std::string names(size, '\0');
  const ssize_t listed = ::flistxattr(fd, &names[0], names.size());
  if (listed < 0) return true;  // it grew meanwhile
  names.resize(listed);
  for (size_t start = 0; start < names.size();) {
    const size_t end = names.find('\0', start);
    if (names.compare(start, end - start, "security.selinux") != 0) return true;
    start = end == std::string::npos ? end : end + 1;
  }
  return false;
}

// A folder we may not write holds no new file, yet the target in it may
// still be written.
bool only_in_place(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Gives the new file what the file it replaces had, or what a newly created
// file would get. Returns false when the new file cannot have the owner and
// group of the one it replaces: only their owner or root can give them,
// which also makes sure that a sticky folder lets us rename over the file.
// The set-user-ID and set-group-ID bits are not carried over: they belong to
// the content that is being replaced.
bool take_over_attributes(int fd, const struct stat* replaced) {
  if (replaced == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);
    return true;
  }
  if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) return false;
  (void)::fchmod(fd, replaced->st_mode & 07777 & ~(S_ISUID | S_ISGID));
  return true;
}

// Puts the entries of the folder open on `folder` on disk, so that a rename
// survives a crash. Returns 0, or the error of a sync that failed.
int sync_folder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // a folder we may not read is not ours to sync
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace

void guard_output_files_against_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_new_files_and_end;
  ::sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) ::sigaddset(&action.sa_mask, signal);
  for (int signal : kEndingSignals) {
    struct sigaction previous;
    // A signal that whoever started us ignores stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

// Hands the stream's bytes to the file descriptor a block at a time and
// remembers the first failure, after which it takes nothing more.
class OutputFile::Buffer : public std::streambuf {
 public:
  static constexpr size_t kSize = size_t{1} << 16;

  explicit Buffer(int fd) : fd_(fd), space_(kSize) {
    setp(space_.data(), space_.data() + space_.size());
  }

  int fd() const { return fd_; }
  int error() const { return error_; }

  // Writes what is held. Returns false once any write has failed.
  bool drain() {
    const bool written = write_all(pbase(), pptr() - pbase());
    setp(space_.data(), space_.data() + space_.size());
    return written;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  // Large pieces go straight to the file instead of through the block.
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (static_cast<size_t>(size) < static_cast<size_t>(epptr() - pptr()))
      return std::streambuf::xsputn(data, size);
    if (!drain() || !write_all(data, size)) return 0;
    return size;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  bool write_all(const char* data, size_t size) {
    while (error_ == 0 && size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      data += written;
      size -= written;
    }
    return error_ == 0;
  }

  int fd_;
  std::vector<char> space_;
  int error_ = 0;
};

OutputFile::OutputFile() : stream_(nullptr) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::is_open() const { return buffer_ != nullptr; }

bool OutputFile::open(const std::string& path) {
  path_ = path;
  // The kernel walks the path as a plain write would, with every check it
  // makes on the way (links in sticky folders, search permission, loops, the
  // length of names), before anything is created.
  struct stat existing;
  if (::stat(path.c_str(), &existing) != 0) {
    const int error = errno;
    // A missing file, or a link whose chain ends in one: the new file takes
    // the name.
    if (error == ENOENT && !path.empty()) return create(path);
    report("can't open file '%s'", path_, error);
    return false;
  }
  // The open of a plain write, but for the truncation: the kernel decides
  // whether we may write this file as it would decide for that write.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat opened;
  if (fd < 0 || ::fstat(fd, &opened) != 0) {
    report("can't open file '%s'", path_, errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // Replacing the file keeps what it held until the new one is whole; it is
  // done only where the file loses nothing by it: not its other names, nor
  // its extended attributes, nor its owner, nor its place when we cannot
  // tell where it stands.
  if (S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
      !has_extended_attributes(fd)) {
    std::string name;
    const int folder = folder_of_open_file(fd, opened, name);
    const Start start =
        folder < 0 ? kInPlace : start_new_file(folder, name, &opened);
    if (start != kInPlace) {
      ::close(fd);
      return start == kStarted;
    }
  }
  return write_in_place(fd, opened);
}

bool OutputFile::create(const std::string& path) {
  std::string folder_path, name;
  split_path(path, folder_path, name);
  // As a plain open creates no file under a name that ends in a slash.
  if (name.empty()) {
    report("can't open file '%s'", path_, EISDIR);
    return false;
  }
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    report("can't open file '%s'", path_, errno);
    return false;
  }
  return start_new_file(folder, name, nullptr) == kStarted;
}

OutputFile::Start OutputFile::start_new_file(int folder,
                                             const std::string& target,
                                             const struct stat* replaced) {
  int fd, error;
  {
    EndingSignalsHeld held;
    fd = create_beside(folder, target, temporary_);
    error = errno;
    if (fd >= 0) remember_new_file(folder, temporary_.c_str());
  }
  if (fd < 0) {
    temporary_.clear();
    ::close(folder);
    if (replaced != nullptr && only_in_place(error)) return kInPlace;
    report("can't open file '%s'", path_, error);
    return kFailed;
  }
  folder_ = folder;
  target_ = target;
  if (!take_over_attributes(fd, replaced)) {
    ::close(fd);
    release();
    return kInPlace;
  }
  start_stream(fd, true);
  return kStarted;
}

bool OutputFile::write_in_place(int fd, const struct stat& opened) {
  const bool regular = S_ISREG(opened.st_mode);
  if (regular && ::ftruncate(fd, 0) != 0) {
    report("can't open file '%s'", path_, errno);
    ::close(fd);
    return false;
  }
  start_stream(fd, regular);
  return true;
}

void OutputFile::start_stream(int fd, bool sync) {
  sync_ = sync;
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());
}

bool OutputFile::commit() {
  if (buffer_ == nullptr) return false;
  const int fd = buffer_->fd();
  bool done = buffer_->drain();
  int error = buffer_->error();
  // Without the sync a full disk may only show after the rename, when the
  // previous file is gone already.
  if (done && sync_ && ::fsync(fd) != 0) done = false, error = errno;
  if (::close(fd) != 0 && done) done = false, error = errno;
  if (done && !temporary_.empty()) {
    if (::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) !=
        0) {
      done = false, error = errno;
    } else {
      forget_new_file(temporary_.c_str());  // it is the target now
      temporary_.clear();
      error = sync_folder(folder_);
      done = error == 0;
    }
  }
  release();
  if (!done) report("can't write file '%s'", path_, error);
  return done;
}

void OutputFile::discard() {
  if (buffer_ == nullptr) return;
  ::close(buffer_->fd());
  release();
}

void OutputFile::release() {
  if (!temporary_.empty()) {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    forget_new_file(temporary_.c_str());
    temporary_.clear();
  }
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
  stream_.rdbuf(nullptr);
  buffer_.reset();
}

bool write_whole_file(const std::string& path, const std::string& content) {
  OutputFile file;
  if (!file.open(path)) return false;
  file.stream().write(content.data(), content.size());
  return file.commit();
}
