#include "streaming.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>

#include "split_number.h"

int failureErrno() { return errno != 0 ? errno : EIO; }

namespace {

// Reads up to size chars. Returns how many; 0 at the end of the input or
// when the read failed, in which case readError holds the errno value.
std::size_t readBlock(std::istream& in, char* buffer, std::size_t size, int& readError) {
  if (!in.good()) return 0;
  errno = 0;
  in.read(buffer, static_cast<std::streamsize>(size));
  if (in.bad()) {  // the file buffer's failed read(2) left errno behind
    readError = failureErrno();
    return 0;
  }
  return static_cast<std::size_t>(in.gcount());
}

}  // namespace

inputReader readerOfStream(std::istream& in) {
  return [&in](char* buffer, std::size_t size, int& error) {
    return readBlock(in, buffer, size, error);
  };
}

bool writeOut(std::ostream& out, const char* data, std::size_t size, bool flush, int& writeError) {
  // Straight to the stream's buffer: what write() and flush() would do for
  // a stream that is tied to none and throws nothing, without their sentry
  // and bookkeeping around every row.
  std::streambuf* const buffer = out.rdbuf();
  errno = 0;
  const auto length = static_cast<std::streamsize>(size);
  const bool written = out.good() && buffer != nullptr && buffer->sputn(data, length) == length &&
                       (!flush || buffer->pubsync() != -1);
  if (!written) {
    out.setstate(std::ios::badbit);
    writeError = failureErrno();
    return false;
  }
  return true;
}

std::int64_t valuesPerRow(std::int32_t rowLength) {
  const std::int64_t magnitude = rowLength < 0 ? -std::int64_t{rowLength} : rowLength;
  return magnitude < 2 ? 2 : magnitude;
}

std::string endedInsideRow(std::int64_t row, std::int64_t written, std::int64_t perRow) {
  return "The input ended inside row " + std::to_string(row) + ", after " +
         std::to_string(written) + " of " + std::to_string(perRow) + " values.";
}

std::string notANumberMessage(std::int64_t row, std::int64_t column, const std::string& text) {
  return "Row " + std::to_string(row) + ", value " + std::to_string(column) + ": \"" + text +
         "\" is not a number; the rest of the input was not converted.";
}

std::string offLineMessage(std::int64_t rows, std::int64_t perRow, std::int64_t firstRow) {
  return std::to_string(rows) + " rows did not have exactly " + std::to_string(perRow) +
         " values on their line (first: row " + std::to_string(firstRow) + ").";
}

std::string errorReason(int error) { return std::strerror(error); }

std::string shownField(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, maxShownTextLength)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown.push_back(c);
    } else {
      const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown.push_back(hex[byte >> 4]);
      shown.push_back(hex[byte & 15]);
    }
  }
  return shown;
}
