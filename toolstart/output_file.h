// How the tools write their files: whole, or not at all.
//
// Users feed our files to other programs and keep them between runs, so a
// full disk or a missing folder must neither leave a truncated file behind
// nor cost the file that an earlier run wrote. A file is therefore written
// into a new file beside its target, which replaces the target only once
// every byte is on disk. A symbolic link is written through (the link stays,
// the file it names is replaced); a dangling link is replaced by the file.
//
// A target that cannot be replaced that way, a device such as /dev/null, a
// pipe, or a file we may write in a folder we may not, is written in place.
//
// Every failure is reported on standard error through the library's log, as
// "can't open file '<path>'" when the file cannot be started and "can't write
// file '<path>'" afterwards, each with the system's reason.
#ifndef TOOLSTART_OUTPUT_FILE_H_
#define TOOLSTART_OUTPUT_FILE_H_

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
  // false after reporting the failure; the target then holds what it held
  // before. Returns false without a report when the file was never opened.
  bool commit();

 private:
  class Buffer;
  void discard();
  // Removes a new file that did not become the target and closes the stream.
  // REQUIRES: the file descriptor is closed.
  void release();

  std::string path_;       // as given, for the messages
  std::string target_;     // the file that is replaced
  std::string temporary_;  // the new file; empty when written in place
  bool sync_ = false;      // whether the file can be put on disk
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

// Writes `content` to the file at `path` as OutputFile does. Returns false
// after reporting the failure.
bool write_whole_file(const std::string& path, const std::string& content);

#endif  // TOOLSTART_OUTPUT_FILE_H_
