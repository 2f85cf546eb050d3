#include "netdoc/written_form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netdoc/utf8.h"
#include "toolstart/byte_text.h"

namespace {

void append_escaped(std::string& out, const std::string& text,
                    bool in_attribute) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      // A reader normalises a literal tab or line break in an attribute to a
      // blank, and a literal carriage return anywhere to a line feed; as
      // character references they read back as they were.
      case '"':
        out += in_attribute ? "&quot;" : "\"";
        break;
      case '\t':
        out += in_attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += in_attribute ? "&#10;" : "\n";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

WrittenForm::WrittenForm(std::string& out) : out_(out) {
  out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
}

void WrittenForm::indent(size_t depth) {
  out_ += '\n';
  out_.append(2 * depth, ' ');
}

void WrittenForm::begin_child(bool is_text) {
  if (open_.empty()) return;
  Open& parent = open_.back();
  if (parent.start_tag_open) {
    out_ += '>';
    parent.start_tag_open = false;
  }
  parent.last_child_text = is_text;
  if (!is_text) indent(open_.size());
}

void WrittenForm::start_element(const std::string& name) {
  begin_child(false);
  out_ += '<';
  out_ += name;
  open_.push_back(Open{name, true, false});
}

void WrittenForm::attribute(const std::string& name, const std::string& value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  append_escaped(out_, value, true);
  out_ += '"';
}

void WrittenForm::text(const std::string& content) {
  begin_child(true);
  append_escaped(out_, content, false);
}

void WrittenForm::end_element() {
  Open& element = open_.back();
  if (element.start_tag_open) {
    out_ += "/>";
  } else {
    if (!element.last_child_text) indent(open_.size() - 1);
    out_ += "</";
    out_ += element.name;
    out_ += '>';
  }
  open_.pop_back();
}

void WrittenForm::copy_start(const wxXmlNode& element) {
  start_element(utf8_of(element.GetName()));
  for (const wxXmlAttribute* a = element.GetAttributes(); a != nullptr;
       a = a->GetNext())
    attribute(utf8_of(a->GetName()), utf8_of(a->GetValue()));
}

void WrittenForm::copy_children(const wxXmlNode& element) {
  for (const wxXmlNode* child = element.GetChildren(); child != nullptr;
       child = child->GetNext())
    copy(*child);
}

void WrittenForm::copy(const wxXmlNode& node) {
  switch (node.GetType()) {
    case wxXML_ELEMENT_NODE:
      copy_start(node);
      copy_children(node);
      end_element();
      break;
    case wxXML_TEXT_NODE:
      text(utf8_of(node.GetContent()));
      break;
    case wxXML_CDATA_SECTION_NODE:
      begin_child(false);
      out_ += "<![CDATA[";
      out_ += utf8_of(node.GetContent());
      out_ += "]]>";
      break;
    case wxXML_COMMENT_NODE:
      begin_child(false);
      out_ += "<!--";
      out_ += utf8_of(node.GetContent());
      out_ += "-->";
      break;
    default:
      break;
  }
}

void WrittenForm::finish() { out_ += '\n'; }

namespace {

// Writes every byte of `content` to `file` and closes it. Returns false when
// any byte did not reach the file system; with `sync`, not the disk.
bool write_and_close(FILE* file, const std::string& content, bool sync) {
  bool written =
      std::fwrite(content.data(), 1, content.size(), file) == content.size();
  written = std::fflush(file) == 0 && written;
  if (sync) written = ::fsync(::fileno(file)) == 0 && written;
  return std::fclose(file) == 0 && written;
}

void report_failure(const char* format, const std::string& path) {
  wxLogSysError(format, wx_from_bytes(path));
}

// Writes straight into `path`; what has been written before a failure stays.
bool save_in_place(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    report_failure("can't open file '%s'", path);
    return false;
  }
  if (!write_and_close(file, content, false)) {
    report_failure("can't write file '%s'", path);
    return false;
  }
  return true;
}

// A symbolic link is written through, as opening it would: the link stays
// and the file it names is replaced.
std::string link_target(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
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

}  // namespace

bool save_document(const std::string& path, const std::string& content) {
  // A file is never left half written (a full disk, a write error): the
  // document goes to a new file beside the target, which replaces the target
  // only once every byte is on disk. Where that cannot be done the way
  // opening the target would do it (no name, a device such as /dev/null, a
  // target we may not write, a directory where no new file can be made), the
  // target is written in place, as before.
  const std::string target = link_target(path);
  struct stat info;
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (target.empty() || (exists && !S_ISREG(info.st_mode)) ||
      (exists && ::access(target.c_str(), W_OK) != 0))
    return save_in_place(path, content);

  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) return save_in_place(path, content);
  take_over_attributes(fd, exists ? &info : nullptr);
  FILE* file = ::fdopen(fd, "wb");
  bool saved = file != nullptr && write_and_close(file, content, true);
  if (file == nullptr) ::close(fd);
  saved = saved && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!saved) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    report_failure("can't write file '%s'", path);
  }
  return saved;
}
