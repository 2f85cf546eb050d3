#include "toolstart/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "toolstart/byte_text.h"

namespace {

void report(const char* format, const std::string& path, int error) {
  errno = error;
  wxLogSysError(format, wx_from_bytes(path));
}

// A symbolic link is written through, as opening it would: the link stays
// and the file it names is replaced. A dangling link resolves to nothing and
// is itself replaced.
std::string link_target(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// The name of the new file: the target's with six random characters after a
// dot, shortened where the target's own name leaves no room for them.
std::string temporary_pattern(const std::string& target) {
  constexpr size_t kSuffix = 7;  // ".XXXXXX"
  const size_t slash = target.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const size_t name_size = target.size() - name_start;
  std::string pattern = target;
  if (name_size + kSuffix > NAME_MAX)
    pattern.resize(name_start + NAME_MAX - kSuffix);
  return pattern + ".XXXXXX";
}

// Gives the new file what the file it replaces had, or what a newly created
// file would get.
void take_over_attributes(int fd, const struct stat* replaced) {
  if (replaced != nullptr) {
    (void)::fchown(fd, replaced->st_uid, replaced->st_gid);
    (void)::fchmod(fd, replaced->st_mode & 07777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
}

// A folder we may not write holds no new file, yet the target in it may
// still be written.
bool only_in_place(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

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
  target_ = link_target(path);
  struct stat info;
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  // A device or pipe has no content to keep, and a file we may not write
  // must fail as opening it would.
  bool in_place = target_.empty() || (exists && !S_ISREG(info.st_mode)) ||
                  (exists && ::access(target_.c_str(), W_OK) != 0);
  int fd = -1;
  if (!in_place) {
    temporary_ = temporary_pattern(target_);
    fd = ::mkostemp(&temporary_[0], O_CLOEXEC);
    if (fd >= 0) {
      take_over_attributes(fd, exists ? &info : nullptr);
      sync_ = true;
    } else {
      const int error = errno;
      temporary_.clear();
      if (!exists || !only_in_place(error)) {
        report("can't open file '%s'", path_, error);
        return false;
      }
      in_place = true;
    }
  }
  if (in_place) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      report("can't open file '%s'", path_, errno);
      return false;
    }
    struct stat opened;
    sync_ = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  }
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());
  return true;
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
  if (done && !temporary_.empty() &&
      ::rename(temporary_.c_str(), target_.c_str()) != 0)
    done = false, error = errno;
  if (done) temporary_.clear();  // it is the target now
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
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  stream_.rdbuf(nullptr);
  buffer_.reset();
}

bool write_whole_file(const std::string& path, const std::string& content) {
  OutputFile file;
  if (!file.open(path)) return false;
  file.stream().write(content.data(), content.size());
  return file.commit();
}
