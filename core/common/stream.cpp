#include "common/stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

#include "common/gif_exception.h"
#include "common/utf8.h"

namespace avuz {

namespace {

// Both in-memory streams read the same way; only who owns the bytes differs.
std::size_t ReadFromBytes(std::span<const std::uint8_t> bytes, std::int64_t& position, void* buffer,
                          std::size_t count) {
  if (position >= std::int64_t(bytes.size()))
    return 0;
  const std::size_t n = std::min<std::size_t>(count, bytes.size() - std::size_t(position));
  std::memcpy(buffer, bytes.data() + position, n);
  position += std::int64_t(n);
  return n;
}

}  // namespace

void Stream::ReadChecked(void* buffer, std::size_t count) {
  if (Read(buffer, count) != count)
    throw GIFException("Premature end of data");
}

bool Stream::ReadByte(std::uint8_t& value) { return Read(&value, 1) == 1; }

std::int64_t Stream::Remaining() const { return std::max<std::int64_t>(0, Size() - Position()); }

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
  return ReadFromBytes(data_, position_, buffer, count);
}

void MemoryStream::Write(const void* buffer, std::size_t count) {
  const std::size_t end = std::size_t(position_) + count;
  if (end > data_.size())
    data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ = std::int64_t(end);
}

void MemoryStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(0, position); }

std::vector<std::uint8_t> MemoryStream::TakeBytes() {
  position_ = 0;
  return std::exchange(data_, {});
}

std::size_t ByteViewStream::Read(void* buffer, std::size_t count) {
  return ReadFromBytes(data_, position_, buffer, count);
}

void ByteViewStream::Write(const void*, std::size_t) {
  throw std::logic_error("Stream is read-only");
}

void ByteViewStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(0, position); }

void CountingStream::Write(const void*, std::size_t count) {
  position_ += std::int64_t(count);
  size_ = std::max(size_, position_);
}

namespace {

[[noreturn]] void ThrowSystemError(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}

} // namespace

FileStream::FileStream(const std::string& path, Mode mode, const std::string& shownName)
    : path_(shownName.empty() ? path : shownName) {
  file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "wb");
  if (!file_)
    ThrowSystemError("Cannot open", path_);
  if (mode == Mode::Read) {
    // A folder opens for reading but has no bytes: its "size" is huge.
    struct stat status {};
    if (fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
      errno = EISDIR;
      ThrowSystemError("Cannot read", path_);
    }
    if (std::fseek(file_, 0, SEEK_END) != 0)
      ThrowSystemError("Cannot read", path_);
    size_ = std::ftell(file_);
    std::rewind(file_);
  }
}

FileStream::~FileStream() {
  if (file_)
    std::fclose(file_);
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
  return std::fread(buffer, 1, count, file_);
}

void FileStream::Write(const void* buffer, std::size_t count) {
  if (std::fwrite(buffer, 1, count, file_) != count)
    ThrowSystemError("Cannot write", path_);
  size_ = std::max(size_, Position());
}

std::int64_t FileStream::Position() const { return std::ftell(file_); }

void FileStream::Seek(std::int64_t position) {
  if (std::fseek(file_, long(std::max<std::int64_t>(0, position)), SEEK_SET) != 0)
    ThrowSystemError("Cannot seek in", path_);
}

void FileStream::Close() {
  std::FILE* file = std::exchange(file_, nullptr);
  if (!file)
    return;
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  if (std::fclose(file) != 0 || !flushed)
    ThrowSystemError("Cannot write", path_);
}

namespace {

// The hidden file the new content is written to first, named after the
// target. A target name at the folder's length limit leaves no room for the
// additions, so the borrowed part is cut short, between two characters.
std::string TemporaryNameFor(const std::string& fileName) {
  static constexpr char kHidden[] = ".";
  static constexpr char kUnique[] = ".XXXXXX";
  std::size_t kept = std::min(fileName.size(), std::size_t(NAME_MAX) - (sizeof kHidden - 1) - (sizeof kUnique - 1));
  while (kept > 0 && kept < fileName.size() && IsUtf8ContinuationByte(fileName[kept]))
    --kept;
  return kHidden + fileName.substr(0, kept) + kUnique;
}

// Creates the file of pattern with its trailing "XXXXXX" made unique, with
// the permissions a new file gets (mkstemp's are private whatever the
// umask); answers the descriptor or -1 with errno set.
int CreateUniqueFile(std::string& pattern) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  const std::size_t unique = pattern.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = unique; i < pattern.size(); ++i)
      pattern[i] = kLetters[letter(random)];
    const int fd = open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

} // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(Stream&)>& write) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::string pattern = (target.parent_path().empty() ? fs::path(".") : target.parent_path()) /
                        TemporaryNameFor(target.filename().string());
  const int fd = CreateUniqueFile(pattern);
  if (fd < 0)
    ThrowSystemError("Cannot create a file beside", path);
  close(fd);
  try {
    // The temporary name means nothing to the user: errors name the target.
    FileStream file(pattern, FileStream::Mode::Create, path);
    write(file);
    file.Close();
    // A file that is replaced keeps its permissions; a new one has those
    // the user's umask gives, as any file the user creates.
    std::error_code missing;
    const fs::file_status old = fs::status(target, missing);
    if (fs::exists(old))
      fs::permissions(pattern, old.permissions());
    std::error_code renamed;
    fs::rename(pattern, target, renamed);
    if (renamed)
      throw std::runtime_error("Cannot write \"" + path + "\": " + renamed.message());
  } catch (...) {
    std::error_code ignored;
    fs::remove(pattern, ignored);
    throw;
  }
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  WriteFileAtomically(path, [bytes](Stream& file) { file.Write(bytes.data(), bytes.size()); });
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  FileStream file(path, FileStream::Mode::Read);
  std::vector<std::uint8_t> bytes(std::size_t(file.Size()));
  if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    ThrowSystemError("Cannot read", path);
  return bytes;
}

} // namespace avuz
