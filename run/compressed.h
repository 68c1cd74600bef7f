// Compressed files at the command's edges: the format an input's first
// bytes show, a reader that gives the decompressed bytes of gzip or zstd
// input, and the compressor of an output named .gz or .zst. They are stream
// transforms over an inputReader and a block writer: the conversion sees
// plain bytes, so its line numbers, byte counts and rows are those of the
// decompressed data, and the reading of plain input is not touched at all.
// zlib and libzstd are linked here and nowhere else; no system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "conversion.h"

// What the first bytes of an input show.
enum class compression {
  none,      // none of the formats below: the input is read as it is
  gzip,      // read (several members read as one stream, as gzip -d does)
  zstd,      // read where this build has libzstd (frames read as one stream)
  bzip2,     // the formats below are recognised, not read
  xz,
  lzma,
  zip,
  lz4,
  compress,  // the .Z of compress(1)
  sevenZip,
};

// The most bytes compressionOfStart needs to decide.
inline constexpr std::size_t compressionMagicLength = 10;

// The format that an input starting with start is in. start holds the
// input's first bytes: compressionMagicLength of them, or all of a shorter
// input, or fewer when more is not needed (needsMore tells).
compression compressionOfStart(std::string_view start);

// Whether start, the first bytes of an input that has more, is too short
// to decide: it is the beginning of a magic number of some format.
bool needsMoreToDecide(std::string_view start);

// The name of a format as its tools call it ("gzip", "bzip2", "xz").
std::string_view compressionName(compression format);

// Whether this build reads the format.
bool compressionIsRead(compression format);

// The message of an input in a format that this build does not read, two
// lines with the pipe that does read it: 'File named "x.bz2" is bzip2
// compressed, which delim2svm does not read.' then 'Decompress it in a pipe:
// bzip2 -dc x.bz2 | delim2svm -i - ...'. namedInput is the input as
// messages name it ("file named ...", "standard input"), shownName its name
// as a shell command takes it, empty for standard input.
std::string unreadFormatProblem(compression format, std::string_view namedInput,
                                std::string_view shownName);

// What a decompressing reader learned: the compressed bytes read so far,
// and when it stopped at a corrupt or cut short input, the problem (one
// line, naming the byte offset in the compressed input, no line end).
struct decompressionState {
  std::uint64_t compressedBytes = 0;
  std::string problem;
};

// A reader of the decompressed bytes of the gzip or zstd input that raw
// reads (compressionIsRead(format)). It gives what the bytes that have
// arrived decompress to, reading raw again only when they give nothing, so
// that a row is converted as soon as its compressed bytes have come. A
// corrupt or cut short input ends it with a failed read, error EIO, and
// state.problem saying what and where. state must outlive the reader.
// The bytes after the last line end are held back until the next line end
// comes (a fault then drops them, so that a cut line is not taken for a
// row), up to heldLineLimit of them: a longer line is given as it comes.
inputReader decompressingReader(inputReader raw, compression format, decompressionState& state);
inline constexpr std::size_t heldLineLimit = std::size_t{32} << 10;

// The usage problem of an output named name in a format that this build
// does not write (zstd on Windows), with what does write it.
std::string unwrittenFormatProblem(compression format, std::string_view name);

// The usage problem of --weight-file with a compressed output named name:
// the weight file keeps in step with the rows the output holds.
std::string weightsWithCompressedOutputProblem(compression format, std::string_view name);

// The format that an output name asks for: gzip for a name ending in .gz,
// zstd for one ending in .zst, else none.
compression compressionOfOutputName(std::string_view name);

// Writes bytes to the output file, all of them: true, or false with errno
// telling why.
using compressedWriter = std::function<bool(const char* data, std::size_t size)>;

struct compressorState;
struct compressorDeleter {
  void operator()(compressorState* state) const;
};

// The compressor of an output: the bytes given go through it to write.
struct compressedOutput {
  std::unique_ptr<compressorState, compressorDeleter> state;
  compressedWriter write;
  std::uint64_t written = 0;    // compressed bytes written
  std::uint64_t flushedAt = 0;  // of them, those up to the end of the last flush
  bool pending = false;         // bytes given since the last flush
};

// A compressor in format (gzip or zstd) writing through write; its state
// is null when the compressor cannot be made (no memory).
compressedOutput startCompressedOutput(compression format, compressedWriter write);

// Compresses size bytes; what the compressor has ready is written. False
// when a write failed, errno telling why.
bool compressBytes(compressedOutput& output, const char* data, std::size_t size);

// Writes everything given so far so that a reader of the file can
// decompress it now (Z_SYNC_FLUSH, ZSTD_e_flush): the output is about to
// wait for input. Nothing when nothing was given since the last flush.
bool flushCompressed(compressedOutput& output);

// Ends the compressed stream: the file is then whole.
bool finishCompressed(compressedOutput& output);
