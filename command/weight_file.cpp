/*
 * Separates each row's weight from the rest of the row and appends it to a locked file of its own,
 * no sooner than the output has taken the row. The two stream buffers share one weightFile:
 * weightSplitBuffer queues weight lines in it, and weightedRowsBuffer counts the line ends taken
 * and, at a flush, appends that many queued lines. A row's weight line is queued before its line
 * end is passed on, so each counted row has a line waiting. A failed append is remembered in
 * weights.error and fails each later flush.
 */
#include "weight_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "run.h"
#include "table.h"

std::string openWeightFile(weightFile& weights, const std::string& name) {
  weights.name = name;
  fileKind kind = fileKind::regular;
  errno = 0;
  const std::optional<int> file = openSharedFile(name, sharedAccess::readAndAppend, kind);
  const std::string named = "the weight file " + quotedName(name);
  // kind starts as regular, so a failure for which no other kind was reported is explained by
  // failureReason; a folder gets the text of EISDIR whatever errno holds.
  if (!file) {
    switch (kind) {
      case fileKind::regular:
        return "Unable to open " + named + ": " + failureReason();
      case fileKind::folder:
        return "Unable to open " + named + ": " + std::strerror(EISDIR);
      case fileKind::characterDevice:
        return "The weight file " + quotedName(name) +
               " is a terminal or a device; it must be a regular file";
      case fileKind::other:
        return "The weight file " + quotedName(name) +
               " is a FIFO, a pipe or a socket; it must be a regular file";
    }
  }
  // Stored before the lock is tried, so that closeWeightFile can close the file after a refused
  // lock too.
  weights.file = *file;
  weights.identity = identityOfSharedFile(weights.file);
  int error = 0;
  switch (tryLockSharedFile(weights.file, lockKind::exclusive, error)) {
    case lockTaken::taken:
      return {};
    case lockTaken::busy:
      return "The weight file " + quotedName(name) + " is being written by another run";
    case lockTaken::failed:
      break;
  }
  return "Unable to lock " + named + ": " + std::strerror(error);
}

std::string emptyWeightFile(weightFile& weights) {
  if (!weights.identity) return {};
  const std::string problem = emptyFile(weights.name, *weights.identity);
  if (problem.empty()) return {};
  return "Unable to empty the weight file " + quotedName(weights.name) + ": " + problem;
}

void closeWeightFile(weightFile& weights) {
  if (weights.file < 0) return;
  unlockSharedFile(weights.file);
  closeSharedFile(weights.file);
  // Makes a second call do nothing.
  weights.file = -1;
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
  // A weight may be cut anywhere between two calls, so inWeight and the partial text live in
  // weights, not here. For "1 1:5", the mark and "0.5\n", output gets "1 1:5", "0.5" is queued as
  // a line, and the next pass sends "\n" on.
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
      weights.lines += textLineEnd();
      weights.weight.clear();
      weights.inWeight = false;  // the line end goes on with the row
    }
  }
  return true;
}

// Writes the weight lines of the rows the output took, in one write, whole
// or not at all: false, with errno set, when the file failed.
bool writeWeightLines(weightFile& weights) {
  // The first failure is final: no further append is tried, and errno is set again for the caller.
  if (weights.error != 0) {
    errno = weights.error;
    return false;
  }
  const std::size_t lineEnd = textLineEnd().size();
  std::size_t end = weights.linesStart;
  std::uint64_t rows = 0;
  // With 5 rows taken and 3 weighed, this steps over two queued lines and leaves end just past the
  // second; lines of rows still on their way stay queued.
  while (weights.rowsWeighed + rows < weights.rowsTaken) {
    end = weights.lines.find(textLineEnd(), end) + lineEnd;
    ++rows;
  }
  if (rows == 0) return true;
  int error = 0;
  const std::string_view lines(weights.lines.data() + weights.linesStart, end - weights.linesStart);
  if (!appendToSharedFile(weights.file, lines, error)) {
    weights.error = error != 0 ? error : EIO;
    errno = weights.error;
    return false;
  }
  weights.rowsWeighed += rows;
  // Advanced only after the append succeeded, together with rowsWeighed, so that linesStart stays
  // at the line of the first row not yet weighed.
  weights.linesStart = end;
  // The lines written are dropped once they are most of what is held.
  if (weights.linesStart > weights.lines.size() / 2) {
    // Waiting for more than half keeps the moving cheap: with 60 of 100 bytes written, 40 are
    // moved to drop 60.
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
  // Only the bytes taken are counted: a row cut before its line end gets no weight line.
  if (taken > 0) {
    weights.rowsTaken += static_cast<std::uint64_t>(
        std::count(data, data + taken, '\n'));
  }
  return taken;
}

weightedRowsBuffer::int_type weightedRowsBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  // Goes through xsputn so that a line end given as a single char is counted as well.
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

int weightedRowsBuffer::sync() {
  if (weights.guardsWrites) blockWriteBegins();
  const int synced = output->pubsync();
  if (weights.guardsWrites) blockWriteEnded();
  // The output is flushed first; when that fails, no weight line is written for the rows it held.
  if (synced == -1) return -1;
  return writeWeightLines(weights) ? 0 : -1;
}
