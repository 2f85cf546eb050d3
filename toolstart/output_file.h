// How the tools write their files: whole, or not at all, where that is safe.
//
// Users feed our files to other programs and keep them between runs, so a
// full disk or a missing folder must neither leave a truncated file behind
// nor cost the file that an earlier run wrote. A file is therefore written
// into a new file beside its target, which takes the target's place only
// once every byte is on disk.
//
// Nothing here is less safe than a plain write that opens and truncates the
// target, nor does it keep less of the target:
// - The kernel opens the path first, following links only where it lets a
//   plain open follow them; whatever it refuses is refused.
// - A path that names a descriptor the tool was started with (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link that leads to one)
//   is written through that descriptor, as the stream it is: at its offset,
//   appending where it appends, never truncated nor replaced.
// - An existing file stays open until the commit, which decides from the
//   file as it is then. The new file replaces it only where the file loses
//   nothing by it: a regular file with one name, still standing at its
//   name, with the inode flags and extended inode attributes (project,
//   extent size hints) the new file has, whose owner and group the new file
//   can have, and whose extended attributes (an access control list and a
//   security label among them) the new file then carries with the same
//   values. The new file takes its owner, group and mode, less the
//   set-user-ID and set-group-ID bits, and loses the attributes the target
//   lacks. Otherwise, and where the system refuses the rename (a mount
//   point), the content is written in place through the descriptor opened
//   at the start, once room for all of it is reserved there, and the new
//   file removed: where there is no room, the target stays as it was.
// - What is known at the start to need an in-place write is written in
//   place from the start: a device, a pipe, a file with other names, of
//   another owner, with extended attributes, in a folder we may not write
//   or flagged append-only or immutable.
// - A missing file, or a link whose chain ends in one, is made as a plain
//   write makes it (mode 0666, narrowed by the umask or the folder's
//   default access control list), and takes its name only if that name is
//   still free at the commit (a dangling link there is replaced). In a
//   folder flagged append-only it is made under its own name at the start.
// - A replacement needs room for both copies and a free inode; where it has
//   not, the write fails and the target keeps what it held.
//
// Every failure is reported on standard error through the library's log, as
// "can't open file '<path>'" when the file cannot be started and "can't write
// file '<path>'" afterwards, each with the system's reason.
#ifndef TOOLSTART_OUTPUT_FILE_H_
#define TOOLSTART_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>

class OutputFile {
 public:
  OutputFile();
  // Removes a new file that was never committed; the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file at `path` (bytes, as handed to the file system). Returns
  // false after reporting why it cannot be written; the stream then takes
  // everything and keeps nothing. REQUIRES: not open.
  bool open(const std::string& path);

  bool is_open() const;

  // Where the content goes. After a failed write it takes nothing more; the
  // failure is reported by commit().
  std::ostream& stream() { return stream_; }

  // Puts every byte written on disk and the file at its target. Returns
  // false after reporting the failure; a target that is replaced then holds
  // what it held before, one written in place what reached it. Returns false
  // without a report when the file was never opened.
  bool commit();

 private:
  class Buffer;

  // Writes into the descriptor `fd` the process was started with.
  bool open_stream(int fd);
  // Starts on the file that stands at `path`.
  bool open_existing(const std::string& path);
  // Starts a new file that is to take the name `path`, where no file stands.
  bool open_missing(const std::string& path);
  // Creates the new file beside `name_` in the folder open on `folder`, with
  // `mode` for the kernel to narrow. Takes `folder` over, and closes it when
  // it fails. Returns the new file's descriptor, or -1 with errno set.
  int start_new_file(int folder, mode_t mode);
  // Whether the new file can take the place of the target, described by
  // `target`, without the target losing anything: a regular file with one
  // name, still at `name_`, with nothing the new file would not have. Gives
  // the new file the target's owner, group and mode on the way.
  bool takes_over(const struct stat& target);
  // Removes the new file; what follows is written in place.
  void drop_new_file();
  // Truncates the target, when it is a regular file, and writes straight
  // into it.
  bool start_in_place(const struct stat& opened);
  void start_stream(int fd, bool sync);
  // Puts the new file in the target's place, or its content into the
  // target. Returns 0 or the error.
  int replace_target();
  // Gives the new file the target's name if it is still free. Returns 0 or
  // the error.
  int take_free_name();
  // Writes the new file's content over the target's, once there is room for
  // it. Returns 0 or the error; ENOSPC or EDQUOT leave the target as it was.
  int copy_into_target();
  // Removes a new file that did not take its name, closes every descriptor
  // and the stream. Does nothing when nothing is open.
  void release();

  std::string path_;  // as given, for the messages
  int target_ = -1;   // the file that stood at the path, open for writing
  int new_file_ = -1;
  int folder_ = -1;   // where the new file stands, while there is one
  std::string name_;  // the target's name there
  // The new file's name; empty when written in place. A signal may read its
  // bytes at any time while it is not empty.
  std::string temporary_;
  // A dangling link that stood at a free name, which the new file replaces.
  bool link_at_name_ = false;
  struct stat link_ {};
  bool sync_ = false;  // whether the file can be put on disk
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

// Makes every signal that ends the process and that a user or the system
// sends to a running tool (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGIO, SIGSTKFLT,
// SIGRTMIN to SIGRTMAX) remove the new file of every
// OutputFile not yet in place before it ends the process as it would have.
// Makes a write to a pipe whose reader has gone fail with EPIPE, and a write
// beyond the file size limit fail with EFBIG, like any other write, instead
// of ending the process. A signal that is ignored stays ignored. Call once,
// at start-up.
void guard_output_files_against_signals();

// Writes `content` to the file at `path` as OutputFile does. Returns false
// after reporting the failure.
bool write_whole_file(const std::string& path, const std::string& content);

#endif  // TOOLSTART_OUTPUT_FILE_H_
