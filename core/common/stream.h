#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace avuz {

// A seekable byte stream. Reads return what arrived (short at the end);
// writes throw on failure. Seeking past the end is allowed: reads there
// return nothing, as a file does.
class Stream {
public:
  virtual ~Stream() = default;

  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Position() const = 0;
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Size() const = 0;

  // Reads exactly count bytes or throws GIFException "Premature end of data".
  void ReadChecked(void* buffer, std::size_t count);
  // False when the stream has ended.
  bool ReadByte(std::uint8_t& value);
  void WriteByte(std::uint8_t value) { Write(&value, 1); }
  void Skip(std::int64_t delta) { Seek(Position() + delta); }
  std::int64_t Remaining() const;
};

// A growable stream in memory.
class MemoryStream : public Stream {
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Position() const override { return position_; }
  void Seek(std::int64_t position) override;
  std::int64_t Size() const override { return std::int64_t(data_.size()); }

  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  std::vector<std::uint8_t> TakeBytes();
  // Room for that many bytes without growing: a large file's growth would
  // hold it about twice at its last step.
  void Reserve(std::size_t bytes) { data_.reserve(bytes); }

private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};

// A read-only view of bytes someone else owns.
class ByteViewStream : public Stream {
public:
  explicit ByteViewStream(std::span<const std::uint8_t> bytes) : data_(bytes) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Position() const override { return position_; }
  void Seek(std::int64_t position) override;
  std::int64_t Size() const override { return std::int64_t(data_.size()); }

private:
  std::span<const std::uint8_t> data_;
  std::int64_t position_ = 0;
};

// Counts what is written and keeps nothing: the size a document would have
// on disk, without holding its bytes.
class CountingStream : public Stream {
public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Position() const override { return position_; }
  void Seek(std::int64_t position) override { position_ = std::max<std::int64_t>(0, position); }
  std::int64_t Size() const override { return size_; }

private:
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};

// A buffered file. Opening failures throw std::runtime_error with the
// system's reason.
class FileStream : public Stream {
public:
  enum class Mode { Read, Create };
  // Errors name shownName when one is given (the file the user asked for,
  // where path is a temporary one), else path.
  FileStream(const std::string& path, Mode mode, const std::string& shownName = {});
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Position() const override;
  void Seek(std::int64_t position) override;
  std::int64_t Size() const override { return size_; }
  // Flushes and closes; throws when the data could not be written.
  void Close();

private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::int64_t size_ = 0;
};

// Writes a file so that the target appears (or is replaced) only when the
// whole write succeeded: the bytes go to a temporary file in the same folder
// which is renamed over the target at the end.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a writer that streams its bytes, so they need not be held in
// memory first; whatever it throws leaves the target untouched.
void WriteFileAtomically(const std::string& path, const std::function<void(Stream&)>& write);

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace avuz
