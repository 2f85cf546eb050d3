#include "toolstart/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "toolstart/byte_text.h"
#include "toolstart/file_probes.h"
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

// Those whose default action ends the process and that someone sends to a
// running tool: from a terminal, kill, a timer, a CPU time limit, a power
// failure, and the signals that mean nothing of themselves (the real-time
// ones among them). A crash's signals are left alone: nothing can be
// trusted after one.
const int kSentSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                            SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGPWR,  SIGIO,   SIGSTKFLT};

sigset_t ending_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int signal : kSentSignals) ::sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    ::sigaddset(&set, signal);
  return set;
}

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
    const sigset_t held = ending_signals();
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
// `name`; -1 with errno set when it cannot. It is opened for reading too,
// so that its content can be copied into the target instead.
int create_beside(int folder, const std::string& target, mode_t mode,
                  std::string& name) {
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
                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Where the system will not make or move a name in a folder that still lets
// a plain write write the file: a folder we may not write, a read-only
// mount, a mount point, a folder that keeps its names.
bool refused_in_folder(int error) {
  return error == EACCES || error == EPERM || error == EROFS ||
         error == EBUSY || error == EXDEV;
}

// Writes all of `data` to `fd`. Returns 0 or the error.
int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= written;
  }
  return 0;
}

// Puts the file open on `fd` on disk. Returns 0 or the error; a file that
// cannot be synced, such as a pipe, is not ours to sync.
int sync_file(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// Puts the entries of the folder open on `folder` on disk, so that a rename
// survives a crash. Returns 0 or the error.
int sync_folder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // a folder we may not read is not ours to sync
  const int error = sync_file(fd);
  ::close(fd);
  return error;
}

// Moves the file `from` to the name `to` in the folder open on `folder`,
// unless a file stands there. Returns 0 or the error, EEXIST when one does.
int rename_to_free_name(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot rename on that condition: a second name is
  // refused just the same where one stands.
  if (::linkat(folder, from, folder, to, 0) == 0) {
    ::unlinkat(folder, from, 0);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return errno;
  // Nor links: the name was free a moment ago, and renaming is all there is.
  struct stat there;
  if (::fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

// Whether the file system of the file open on `fd`, described by `info`,
// reports free the blocks that `size` bytes need beyond those the file
// holds, and the blocks that map them (one in 128 is more than any file
// system spends on it). Returns 0 or ENOSPC.
int room_reported_free(int fd, const struct stat& info, off_t size) {
  struct statfs space;
  if (::fstatfs(fd, &space) != 0) return errno;
  const unsigned long long block =
      space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
  if (block == 0) return 0;  // a file system that tells nothing of its room
  unsigned long long needed =
      (static_cast<unsigned long long>(size) + block - 1) / block;
  needed += needed / 128 + 4;
  const unsigned long long held =
      static_cast<unsigned long long>(info.st_blocks) * 512 / block;
  return needed <= held || needed - held <= space.f_bavail ? 0 : ENOSPC;
}

// A reservation that failed may keep what it took past the end of the file
// (ext4 does) and mark the file modified, even where the file system cannot
// reserve at all: the file system gets the blocks back, and the file its
// time of modification, so that it is as it was, but for its time of
// change.
void give_back_room(int fd, const struct stat& before) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return;
  if (now.st_blocks > before.st_blocks && ::ftruncate(fd, now.st_size) != 0)
    return;
  if (::fstat(fd, &now) != 0 || (now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                                 now.st_mtim.tv_nsec == before.st_mtim.tv_nsec))
    return;
  const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
  ::futimens(fd, times);  // not ours to do on another's file
}

// Makes sure that the file open on `fd`, described by `info`, can take
// `size` bytes from its start without a byte of it changing. Returns 0, or
// the error where it cannot: ENOSPC or EDQUOT where there is no room.
int make_room(int fd, const struct stat& info, off_t size) {
  if (size == 0) return 0;
  int error;
  do {
    error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
  } while (error == EINTR);
  if (error == EOPNOTSUPP || error == ENOSYS)
    error = room_reported_free(fd, info, size);
  if (error != 0) give_back_room(fd, info);
  return error;
}

}  // namespace

void guard_output_files_against_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_new_files_and_end;
  action.sa_mask = ending_signals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (::sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction previous;
    // A signal that whoever started us ignores stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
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
    const bool written = write_out(pbase(), pptr() - pbase());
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
    if (!drain() || !write_out(data, size)) return 0;
    return size;
  }

  int sync() override { return drain() ? 0 : -1; }

 private:
  bool write_out(const char* data, size_t size) {
    if (error_ == 0) error_ = write_all(fd_, data, size);
    return error_ == 0;
  }

  int fd_;
  std::vector<char> space_;
  int error_ = 0;
};

OutputFile::OutputFile() : stream_(nullptr) {}

OutputFile::~OutputFile() { release(); }

bool OutputFile::is_open() const { return buffer_ != nullptr; }

bool OutputFile::open(const std::string& path) {
  path_ = path;
  // What a user means by /dev/stdout and its kind is the stream itself,
  // not a new file in place of the one behind it.
  const int stream = inherited_descriptor_named_by(path);
  if (stream >= 0) return open_stream(stream);
  // The kernel walks the path as a plain write would, with every check it
  // makes on the way (links in sticky folders, search permission, loops, the
  // length of names), before anything is created.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) return open_existing(path);
  const int error = errno;
  // A missing file, or a link whose chain ends in one: the new file takes
  // the name.
  if (error == ENOENT && !path.empty()) return open_missing(path);
  report("can't open file '%s'", path_, error);
  return false;
}

bool OutputFile::open_stream(int fd) {
  target_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  struct stat opened;
  if (target_ < 0 || ::fstat(target_, &opened) != 0) {
    report("can't open file '%s'", path_, errno);
    release();
    return false;
  }
  start_stream(target_, S_ISREG(opened.st_mode));
  return true;
}

bool OutputFile::open_existing(const std::string& path) {
  // The open of a plain write, but for the truncation: the kernel decides
  // whether we may write this file as it would decide for that write.
  target_ =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat opened;
  if (target_ < 0 || ::fstat(target_, &opened) != 0) {
    report("can't open file '%s'", path_, errno);
    release();
    return false;
  }
  // What the file's type and names tell, and a folder that cannot hold a
  // new file, need an in-place write from the start; the rest is asked of
  // the file by takes_over(), now and again at the commit.
  if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1)
    return start_in_place(opened);
  const int folder = folder_of_open_file(target_, opened, name_);
  if (folder < 0) return start_in_place(opened);
  if (folder_keeps_its_names(folder)) {
    ::close(folder);
    return start_in_place(opened);
  }
  // Private until it has the target's owner and mode.
  if (start_new_file(folder, 0600) < 0) {
    const int error = errno;
    if (refused_in_folder(error)) return start_in_place(opened);
    report("can't open file '%s'", path_, error);
    release();
    return false;
  }
  if (!takes_over(opened)) {
    drop_new_file();
    return start_in_place(opened);
  }
  start_stream(new_file_, true);
  return true;
}

bool OutputFile::open_missing(const std::string& path) {
  std::string folder_path;
  split_path(path, folder_path, name_);
  // As a plain open creates no file under a name that ends in a slash.
  if (name_.empty()) {
    report("can't open file '%s'", path_, EISDIR);
    return false;
  }
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    report("can't open file '%s'", path_, errno);
    return false;
  }
  link_at_name_ =
      ::fstatat(folder, name_.c_str(), &link_, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(link_.st_mode);
  if (folder_keeps_its_names(folder)) {
    // A new file there could never be removed: the file is made under its
    // own name, as a plain write makes it.
    target_ =
        ::openat(folder, name_.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    ::close(folder);
    struct stat opened;
    if (target_ < 0 || ::fstat(target_, &opened) != 0) {
      report("can't open file '%s'", path_, errno);
      release();
      return false;
    }
    return start_in_place(opened);
  }
  if (start_new_file(folder, 0666) < 0) {
    report("can't open file '%s'", path_, errno);
    release();
    return false;
  }
  start_stream(new_file_, true);
  return true;
}

int OutputFile::start_new_file(int folder, mode_t mode) {
  folder_ = folder;
  int error;
  {
    EndingSignalsHeld held;
    new_file_ = create_beside(folder, name_, mode, temporary_);
    error = errno;
    if (new_file_ >= 0) remember_new_file(folder, temporary_.c_str());
  }
  if (new_file_ < 0) {
    temporary_.clear();
    ::close(folder_);
    folder_ = -1;
  }
  errno = error;
  return new_file_;
}

// Only the owner or root can give a file an owner and group, which also
// makes sure that a sticky folder lets us rename over the target. The
// set-user-ID and set-group-ID bits belong to the content that is being
// replaced. What the new file got that the target lacks, such as entries of
// the folder's default access control list, goes; what the target has that
// the new file then lacks, such as a security label set by hand, keeps the
// target in place.
bool OutputFile::takes_over(const struct stat& target) {
  struct stat there;
  if (!S_ISREG(target.st_mode) || target.st_nlink != 1 ||
      ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !is_same_file(there, target) ||
      kept_inode_flags(target_) != kept_inode_flags(new_file_) ||
      kept_inode_attributes(target_) != kept_inode_attributes(new_file_))
    return false;
  return ::fchown(new_file_, target.st_uid, target.st_gid) == 0 &&
         ::fchmod(new_file_, target.st_mode & 07777 & ~(S_ISUID | S_ISGID)) ==
             0 &&
         extended_attributes_match(target_, new_file_);
}

void OutputFile::drop_new_file() {
  ::close(new_file_);
  new_file_ = -1;
  ::unlinkat(folder_, temporary_.c_str(), 0);
  forget_new_file(temporary_.c_str());
  temporary_.clear();
  ::close(folder_);
  folder_ = -1;
}

bool OutputFile::start_in_place(const struct stat& opened) {
  const bool regular = S_ISREG(opened.st_mode);
  if (regular && ::ftruncate(target_, 0) != 0) {
    report("can't open file '%s'", path_, errno);
    release();
    return false;
  }
  start_stream(target_, regular);
  return true;
}

void OutputFile::start_stream(int fd, bool sync) {
  sync_ = sync;
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());
}

bool OutputFile::commit() {
  if (buffer_ == nullptr) return false;
  int error = buffer_->drain() ? 0 : buffer_->error();
  // Without the sync a full disk may only show after the rename, when the
  // previous file is gone already.
  if (error == 0 && sync_) error = sync_file(buffer_->fd());
  if (error == 0 && new_file_ >= 0)
    error = target_ >= 0 ? replace_target() : take_free_name();
  // Where the content went into the target, the close may be the first to
  // hear of a failure.
  if (target_ >= 0 && ::close(target_) != 0 && error == 0) error = errno;
  target_ = -1;
  release();
  if (error != 0) report("can't write file '%s'", path_, error);
  return error == 0;
}

int OutputFile::replace_target() {
  // Decided from the file as it is now: since the start, it may have been
  // given another mode or owner, a second name, attributes, flags, or its
  // name may have been given to another file.
  struct stat target;
  if (::fstat(target_, &target) != 0) return errno;
  if (takes_over(target)) {
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) {
      forget_new_file(temporary_.c_str());  // it is the target now
      temporary_.clear();
      return sync_folder(folder_);
    }
    if (!refused_in_folder(errno)) return errno;
  }
  return copy_into_target();
}

int OutputFile::take_free_name() {
  struct stat there;
  int error;
  if (link_at_name_ &&
      ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(there.st_mode) && is_same_file(there, link_)) {
    // The dangling link that stood there at the start, and still does.
    error = ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0
                ? 0
                : errno;
  } else {
    error = rename_to_free_name(folder_, temporary_.c_str(), name_.c_str());
  }
  if (error != 0) return error;
  forget_new_file(temporary_.c_str());  // it is the target now
  temporary_.clear();
  return sync_folder(folder_);
}

// The content put into the target instead, where it cannot be replaced.
// Room for all of it is made sure of before a byte of the target changes,
// so that a full disk or a quota leaves the target as it was; a failure of
// the device after that leaves what reached the target before it.
int OutputFile::copy_into_target() {
  struct stat made, target;
  if (::fstat(new_file_, &made) != 0 || ::fstat(target_, &target) != 0)
    return errno;
  if (const int error = make_room(target_, target, made.st_size)) return error;
  if (::lseek(target_, 0, SEEK_SET) != 0) return errno;
  std::vector<char> block(Buffer::kSize);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(new_file_, block.data(), block.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    if (const int error = write_all(target_, block.data(), got)) return error;
    offset += got;
  }
  if (::ftruncate(target_, made.st_size) != 0) return errno;
  return sync_file(target_);
}

void OutputFile::release() {
  if (new_file_ >= 0) ::close(new_file_);
  new_file_ = -1;
  if (!temporary_.empty()) {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    forget_new_file(temporary_.c_str());
    temporary_.clear();
  }
  if (target_ >= 0) ::close(target_);
  target_ = -1;
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
  link_at_name_ = false;
  stream_.rdbuf(nullptr);
  buffer_.reset();
}

bool write_whole_file(const std::string& path, const std::string& content) {
  OutputFile file;
  if (!file.open(path)) return false;
  file.stream().write(content.data(), content.size());
  return file.commit();
}
