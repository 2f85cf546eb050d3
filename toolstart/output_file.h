// How the tools write their files: whole, or not at all, where that is safe.
//
// Users feed our files to other programs and keep them between runs, so a
// full disk or a missing folder must neither leave a truncated file behind
// nor cost the file that an earlier run wrote. A file is therefore written
// into a new file beside its target, which replaces the target only once
// every byte is on disk.
//
// Nothing here may be less safe than a plain write that opens and truncates
// the target: the kernel opens the path first, following links only where it
// lets a plain open follow them, and whatever it refuses is refused. The
// file it opened is replaced only where nothing is lost by it: a regular file
// with one name, whose owner and group the new file can have. Any other
// target is written in place, as a plain write does: a device, a pipe, a
// file with other names or of another owner, a file in a folder we may not
// write. A missing file, or a link whose chain ends in one, is created as a
// new file under the name given.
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
  enum Start { kStarted, kInPlace, kFailed };

  // Starts a new file that takes the name `path`, where nothing stands.
  bool create(const std::string& path);
  // Creates the new file that is to take the name `target` in the folder
  // open on `folder`, replacing the file described by `replaced`, or
  // standing where nothing stood when `replaced` is null. Takes `folder`
  // over. Returns kInPlace, having created nothing, where the file must be
  // written in place instead; kFailed after reporting the failure.
  Start start_new_file(int folder, const std::string& target,
                       const struct stat* replaced);
  // Writes straight into the file open on `fd`, which is truncated first
  // when it is a regular file.
  bool write_in_place(int fd, const struct stat& opened);
  void start_stream(int fd, bool sync);
  void discard();
  // Removes a new file that did not take its name and closes the stream.
  // REQUIRES: the file descriptor is closed.
  void release();

  std::string path_;    // as given, for the messages
  int folder_ = -1;     // where the new file stands, while there is one
  std::string target_;  // the name it takes there
  // The new file's name; empty when written in place. A signal may read its
  // bytes at any time while it is not empty.
  std::string temporary_;
  bool sync_ = false;  // whether the file can be put on disk
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the new file of every OutputFile
// not yet in place before they end the process as they would have, and makes
// a write to a pipe whose reader has gone fail with EPIPE like any other
// write, instead of ending the process. A signal that is ignored stays
// ignored. Call once, at start-up.
void guard_output_files_against_signals();

// Writes `content` to the file at `path` as OutputFile does. Returns false
// after reporting the failure.
bool write_whole_file(const std::string& path, const std::string& content);

#endif  // TOOLSTART_OUTPUT_FILE_H_
