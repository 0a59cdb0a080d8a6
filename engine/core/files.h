#pragma once
// Reading the files a run is given and writing the files it makes.
//   Inputs are read only when they are regular files of a bounded size: a FIFO or a device would
//   hold the start for ever or fill the memory.
//   Outputs are written to a temporary file beside the target and renamed over it when whole, so
//   a full disk or a stopped run never leaves half a file, and nothing but our own temporary file
//   is ever removed.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace eng {

// Size limits of the files a run reads (each names itself in its error).
constexpr size_t kMaxSceneFileBytes = size_t(1) << 20;   // the largest shipped scene is under 20 KB
constexpr size_t kMaxBuildListBytes = size_t(64) << 10;
constexpr size_t kMaxScriptBytes = size_t(1) << 20;
constexpr size_t kMaxAdSettingsBytes = size_t(256) << 10;

// "64 KB", "1 MB": a limit as a person reads it.
std::string byteSize(size_t bytes);

// Reads all of `path` into `out` when it is a regular file of at most `limit` bytes. Otherwise
// false, with `why` saying what it is instead ("not a regular file", "larger than the 1 MB a
// script may be"); `what` names the kind of file in that text.
bool readRegularFile(const std::string& path, size_t limit, const char* what, std::string& out, std::string& why);

// Why `path` cannot take an output (it exists and is not a regular file, or its folder is
// missing), or empty when it can.
std::string outputPathProblem(const std::string& path);

// One output file: written to "<folder>/.<name>.<pid>-<n>.part" (made exclusively, never through
// a link) and renamed onto `path` by commit(). Destroyed without a commit, it removes its own
// temporary file and leaves the target as it was.
// The whole of `text` as the file `path`, through an OutputFile.
bool writeWholeFile(const std::string& path, std::string_view text, std::string& why);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::string& path, std::string& why);
  bool isOpen() const { return file_ != nullptr; }
  // True unless a write has failed (also when not open).
  bool writable() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::FILE* stream() { return file_; }
  // False once any write has failed (the reason stays for commit()).
  bool write(std::string_view text);
  bool flush();
  // Closes and renames into place; false with the first failure's reason.
  bool commit(std::string& why);
  void abandon();

 private:
  bool failed(const char* doing);
  std::FILE* file_ = nullptr;
  std::string path_, temp_, error_;
};

}  // namespace eng
