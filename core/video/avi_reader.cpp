/*
 * Forwards each step of AVI reading to a source object that the media module's open function
 * creates and that the reader owns for its lifetime. The reader keeps no state of its own, so the
 * order of calls is whatever the source requires.
 */
#include "video/avi_reader.h"

#include "common/media_module.h"

namespace avuz {

namespace {

std::unique_ptr<AviSource> OpenSource(const char* fileName, std::span<const std::uint8_t> bytes) {
  // The function is looked up once, on first use, and reused by every later reader.
  static OpenAviSourceFunction* const open = MediaFunction<OpenAviSourceFunction>(kOpenAviSource);
  std::unique_ptr<AviSource> source;
  open(fileName, bytes, source);
  return source;
}

} // namespace

// An empty span marks a named file; the memory constructor passes a null name instead.
AviReader::AviReader(const std::string& fileName) : source_(OpenSource(fileName.c_str(), {})) {}

AviReader::AviReader(std::span<const std::uint8_t> bytes) : source_(OpenSource(nullptr, bytes)) {}

AviReader::~AviReader() = default;

void AviReader::OpenStream() { source_->OpenStream(); }

const AviStreamInfo& AviReader::StreamInfo() const { return source_->StreamInfo(); }

std::size_t AviReader::FormatSize() const { return source_->FormatSize(); }

std::vector<std::uint8_t> AviReader::ReadFormat() const { return source_->ReadFormat(); }

void AviReader::BeginStreaming() { source_->BeginStreaming(); }

void AviReader::OpenDecoder() { source_->OpenDecoder(); }

std::span<std::uint8_t> AviReader::GetFrame(std::int64_t position) { return source_->GetFrame(position); }

} // namespace avuz
