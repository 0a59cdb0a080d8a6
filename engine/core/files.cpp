/*
 * Reads bounded regular files into memory and writes output files through a temporary file that
 * takes the target's name only once it is complete. An OutputFile goes from open() through write()
 * and flush() to commit(), or to abandon(), which also runs at the start of each open() and on
 * destruction. The first failure is kept in error_, which stops later writes and makes commit()
 * remove the temporary file instead of renaming it.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

std::string osError(int err) { return std::strerror(err); }

// The link answer can come only from outputPathProblem(), whose lstat() looks at the link itself;
// readRegularFile() sees the file behind it.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "something else";
}

}  // namespace

// A larger unit is used only when it divides evenly, so no limit is rounded: 65536 gives "64 KB"
// but 1536 gives "1536 bytes".
std::string byteSize(size_t bytes) {
  if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

bool readRegularFile(const std::string& path, size_t limit, const char* what, std::string& out, std::string& why) {
  // Non-blocking, so that opening a FIFO with no writer returns at once to be refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = osError(errno);
    return false;
  }
  struct stat st {};
  // The open descriptor is examined, not the path, so the file checked is the one that gets read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    why = osError(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = std::string(kindOf(st.st_mode)) + ", not a regular file";
    ::close(fd);
    return false;
  }
  auto tooLarge = [&] { why = std::string("larger than the ") + byteSize(limit) + " " + what + " may be"; };
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    ::close(fd);
    tooLarge();
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = osError(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) {  // it grew while being read
      ::close(fd);
      tooLarge();
      return false;
    }
  }
  ::close(fd);
  return true;
}

std::string outputPathProblem(const std::string& path) {
  if (path.empty()) return "no file name";
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return std::string(kindOf(st.st_mode)) + " is there, not a regular file";
  } else if (errno != ENOENT) {
    return osError(errno);
  }
  auto slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives "out".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no folder " + folder;
  return "";
}

bool OutputFile::open(const std::string& path, std::string& why) {
  abandon();
  if (std::string problem = outputPathProblem(path); !problem.empty()) {
    why = problem;
    return false;
  }
  static std::atomic<unsigned> serial{0};
  auto slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // For "out/a.txt", process 123 and serial 0 this is "out/.a.txt.123-0.part"; it shares the
  // target's folder because rename() cannot cross file systems.
  std::string temp = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = "cannot make a file beside it: " + osError(errno);
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    why = osError(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  // Set only once the file is ours, so that abandon() cannot unlink one that O_EXCL refused to
  // make.
  path_ = path;
  temp_ = temp;
  error_.clear();
  return true;
}

bool OutputFile::failed(const char* doing) {
  if (error_.empty()) error_ = std::string(doing) + ": " + osError(errno);
  return false;
}

bool OutputFile::write(std::string_view text) {
  if (!file_ || !error_.empty()) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return failed("write failed");
  return true;
}

bool OutputFile::flush() {
  if (!file_ || !error_.empty()) return false;
  if (std::fflush(file_) != 0) return failed("write failed");
  return true;
}

bool OutputFile::commit(std::string& why) {
  if (!file_) {
    why = error_.empty() ? "not open" : error_;
    return false;
  }
  // Writes made directly through stream() bypass failed(), and errno may have changed since, so a
  // general I/O error is reported.
  if (error_.empty() && std::ferror(file_)) errno = EIO, failed("write failed");
  // fclose() flushes what is still buffered, so its result must be checked before the rename; the
  // stream is gone even when it fails.
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) failed("write failed");
  if (error_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) failed("cannot put it in place");
  if (!error_.empty()) {
    why = error_;
    ::unlink(temp_.c_str());  // our own file, made exclusively above
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

bool writeWholeFile(const std::string& path, std::string_view text, std::string& why) {
  OutputFile out;
  if (!out.open(path, why)) return false;
  // The result can be ignored because commit() reports the failure that write() recorded.
  out.write(text);
  return out.commit(why);
}

void OutputFile::abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace eng
