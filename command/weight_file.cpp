#include "weight_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "run.h"
#include "table.h"

std::string openWeightFile(weightFile& weights, const std::string& name) {
  weights.name = name;
  errno = 0;
  weights.file.open(pathOfName(name), std::ios::out | std::ios::app);
  if (!weights.file.is_open())
    return "Unable to create the weight file " + quotedName(name) + ": " + failureReason();
  if (const std::optional<fileFacts> opened = factsOfFile(name)) weights.identity = opened->identity;
  return {};
}

std::string emptyWeightFile(weightFile& weights) {
  if (!weights.identity) return {};
  const std::string problem = emptyFile(weights.name, *weights.identity);
  if (problem.empty()) return {};
  return "Unable to empty the weight file " + quotedName(weights.name) + ": " + problem;
}

void closeWeightFile(weightFile& weights) {
  if (!weights.file.is_open()) return;
  weights.file.close();
  if (weights.error != 0 && weights.identity)
    cutFile(weights.name, *weights.identity, weights.written);
}

std::string weightFileFailure(const weightFile& weights) {
  return "Unable to write to the weight file " + quotedName(weights.name) + ": " +
         std::strerror(weights.error);
}

namespace {

// Takes the bytes of rows with their weights: each weight is held as a
// line, the rest goes on to output. False when output did not take it all.
bool splitWeights(weightFile& weights, std::streambuf& output, const char* data,
                  std::size_t size) {
  const char* const end = data + size;
  while (data != end) {
    if (!weights.inWeight) {
      const auto* mark = static_cast<const char*>(
          std::memchr(data, weightMark, static_cast<std::size_t>(end - data)));
      const char* const upTo = mark != nullptr ? mark : end;
      const auto length = static_cast<std::streamsize>(upTo - data);
      if (length != 0 && output.sputn(data, length) != length) return false;
      data = upTo;
      if (mark != nullptr) {
        weights.inWeight = true;
        ++data;
      }
      continue;
    }
    const auto* lineEnd =
        static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    const char* const upTo = lineEnd != nullptr ? lineEnd : end;
    weights.weight.append(data, upTo);
    data = upTo;
    if (lineEnd != nullptr) {
      weights.lines += weights.weight;
      weights.lines += '\n';
      weights.weight.clear();
      weights.inWeight = false;  // the line end goes on with the row
    }
  }
  return true;
}

// Writes the weight lines of the rows the output took: false, with errno
// set, when the file failed.
bool writeWeightLines(weightFile& weights) {
  if (weights.error != 0) {
    errno = weights.error;
    return false;
  }
  std::size_t end = weights.linesStart;
  std::uint64_t rows = 0;
  while (weights.rowsWeighed + rows < weights.rowsTaken) {
    end = weights.lines.find('\n', end) + 1;
    ++rows;
  }
  if (rows == 0) return true;
  errno = 0;
  weights.file.write(weights.lines.data() + weights.linesStart,
                     static_cast<std::streamsize>(end - weights.linesStart));
  weights.file.flush();
  if (!weights.file) {
    weights.error = errno != 0 ? errno : EIO;
    errno = weights.error;
    return false;
  }
  weights.written += end - weights.linesStart;
#if defined(_WIN32)
  weights.written += rows;  // each line end written as CR LF
#endif
  weights.rowsWeighed += rows;
  weights.linesStart = end;
  // The lines written are dropped once they are most of what is held.
  if (weights.linesStart > weights.lines.size() / 2) {
    weights.lines.erase(0, weights.linesStart);
    weights.linesStart = 0;
  }
  return true;
}

}  // namespace

std::streamsize weightSplitBuffer::xsputn(const char* data, std::streamsize size) {
  if (size <= 0) return 0;
  return splitWeights(weights, *output, data, static_cast<std::size_t>(size)) ? size : 0;
}

weightSplitBuffer::int_type weightSplitBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return splitWeights(weights, *output, &byte, 1) ? c : traits_type::eof();
}

int weightSplitBuffer::sync() { return output->pubsync(); }

std::streamsize weightedRowsBuffer::xsputn(const char* data, std::streamsize size) {
  if (weights.guardsWrites) blockWriteBegins();
  const std::streamsize taken = output->sputn(data, size);
  if (weights.guardsWrites) blockWriteEnded();
  if (taken > 0) {
    weights.rowsTaken += static_cast<std::uint64_t>(
        std::count(data, data + taken, '\n'));
  }
  return taken;
}

weightedRowsBuffer::int_type weightedRowsBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int weightedRowsBuffer::sync() {
  if (weights.guardsWrites) blockWriteBegins();
  const int synced = output->pubsync();
  if (weights.guardsWrites) blockWriteEnded();
  if (synced == -1) return -1;
  return writeWeightLines(weights) ? 0 : -1;
}
