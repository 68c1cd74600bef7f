#include "compressed.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#if DELIM2SVM_HAS_ZSTD
#include <zstd.h>
#endif

namespace {

// The first bytes of each format, in the order they are tried. bzip2's
// "BZh" could begin a line of text, so its level digit and the magic of
// its first block (or of an empty stream's end) are checked too; the
// others hold bytes that no text holds.
struct magicNumber {
  compression format;
  std::string_view bytes;  // '?' in bzip2's stands for its level, 1 to 9
};
constexpr std::string_view zstdMagic{"\x28\xB5\x2F\xFD", 4};
constexpr magicNumber magicNumbers[] = {
    {compression::gzip, {"\x1F\x8B", 2}},
    {compression::zstd, zstdMagic},
    {compression::bzip2, {"BZh?\x31\x41\x59\x26\x53\x59", 10}},
    {compression::bzip2, {"BZh?\x17\x72\x45\x38\x50\x90", 10}},
    {compression::xz, {"\xFD\x37\x7A\x58\x5A\x00", 6}},
    {compression::lzma, {"\x5D\x00\x00", 3}},
    {compression::zip, {"PK\x03\x04", 4}},
    {compression::zip, {"PK\x05\x06", 4}},
    {compression::lz4, {"\x04\x22\x4D\x18", 4}},
    {compression::compress, {"\x1F\x9D", 2}},
    {compression::sevenZip, {"\x37\x7A\xBC\xAF\x27\x1C", 6}},
};

bool magicByteMatches(char magic, char byte) {
  if (magic == '?') return byte >= '1' && byte <= '9';
  return magic == byte;
}

// How many of the first bytes of start match magic, up to the shorter.
bool startMatches(std::string_view magic, std::string_view start) {
  const std::size_t n = std::min(magic.size(), start.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!magicByteMatches(magic[i], start[i])) return false;
  }
  return true;
}

// A zstd skippable frame, which may come first: 0x184D2A50 to 0x184D2A5F,
// little-endian.
bool startsSkippableFrame(std::string_view start, bool whole) {
  if (start.empty() || (static_cast<unsigned char>(start[0]) & 0xF0) != 0x50) return false;
  const std::string_view rest{"\x2A\x4D\x18", 3};
  const std::string_view after = start.substr(1);
  return whole ? after.starts_with(rest) : rest.starts_with(after.substr(0, rest.size()));
}

std::string problemAt(compression format, const char* what, std::uint64_t offset,
                      std::string_view detail) {
  std::string problem = "the " + std::string(compressionName(format)) + " data " + what +
                        " at byte " + std::to_string(offset) + " of the compressed input";
  if (!detail.empty()) problem += " (" + std::string(detail) + ")";
  return problem;
}

// A name as a shell takes it: as it is when it holds nothing a shell
// would read otherwise, else in single quotes.
std::string shellWord(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._/+-:,@%=").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(name);
  std::string word = "'";
  for (const char c : name) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word.push_back(c);
    }
  }
  return word + "'";
}

// The command that writes the decompressed bytes of a file of format to
// standard output, NAME standing for the file.
std::string_view decompressCommand(compression format) {
  switch (format) {
    case compression::gzip:
    case compression::compress:
      return "gzip -dc";
    case compression::zstd:
      return "zstd -dc";
    case compression::bzip2:
      return "bzip2 -dc";
    case compression::xz:
    case compression::lzma:
      return "xz -dc";
    case compression::zip:
      return "unzip -p";
    case compression::lz4:
      return "lz4 -dc";
    case compression::sevenZip:
      return "7z x -so";
    case compression::none:
      break;
  }
  return "cat";
}

// The decompressor of one format, a stream transform with no system calls:
// compressed bytes in, plain bytes out.
struct inflater {
  compression format;
  z_stream zlib{};
#if DELIM2SVM_HAS_ZSTD
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> zstd{nullptr, ZSTD_freeDCtx};
#endif
};

struct inflaterDeleter {
  void operator()(inflater* z) const {
    if (z->format == compression::gzip) inflateEnd(&z->zlib);
    delete z;
  }
};

}  // namespace

compression compressionOfStart(std::string_view start) {
  for (const magicNumber& magic : magicNumbers) {
    if (start.size() >= magic.bytes.size() && startMatches(magic.bytes, start)) return magic.format;
  }
  if (start.size() >= 4 && startsSkippableFrame(start, true)) return compression::zstd;
  return compression::none;
}

bool needsMoreToDecide(std::string_view start) {
  if (compressionOfStart(start) != compression::none) return false;
  for (const magicNumber& magic : magicNumbers) {
    if (start.size() < magic.bytes.size() && startMatches(magic.bytes, start)) return true;
  }
  return start.size() < 4 && startsSkippableFrame(start, false);
}

std::string_view compressionName(compression format) {
  switch (format) {
    case compression::none:
      return "plain";
    case compression::gzip:
      return "gzip";
    case compression::zstd:
      return "zstd";
    case compression::bzip2:
      return "bzip2";
    case compression::xz:
      return "xz";
    case compression::lzma:
      return "lzma";
    case compression::zip:
      return "zip";
    case compression::lz4:
      return "lz4";
    case compression::compress:
      return "compress (.Z)";
    case compression::sevenZip:
      return "7z";
  }
  return "plain";
}

bool compressionIsRead(compression format) {
  return format == compression::gzip || (format == compression::zstd && DELIM2SVM_HAS_ZSTD);
}

std::string unreadFormatProblem(compression format, std::string_view namedInput,
                                std::string_view shownName) {
  const std::string what = format == compression::zip || format == compression::sevenZip
                               ? "a " + std::string(compressionName(format)) + " archive"
                               : std::string(compressionName(format)) + " compressed";
  std::string problem(namedInput);
  if (!problem.empty()) problem[0] = static_cast<char>(problem[0] - 'a' + 'A');
  problem += " is " + what + ", which " +
             (format == compression::zstd ? "this Windows build of delim2svm does not read"
                                          : "delim2svm does not read") +
             ".\n";
  const std::string command(decompressCommand(format));
  if (shownName.empty()) {
    problem += "Decompress it in the pipe: ... | " + command + " | delim2svm -i - ...";
  } else {
    problem += "Decompress it in a pipe: " + command + " " + shellWord(shownName) +
               " | delim2svm -i - ...";
  }
  return problem;
}

namespace {

// The decoded bytes of raw, a failure naming its offset in state.
inputReader decodingReader(inputReader raw, compression format, decompressionState& state);

// The decoded bytes as the conversion reads them: those after the last line
// end held back until the next line end comes, so that an input cut short
// or corrupt in the middle of a line stops without that line taken for a
// whole one (the conversion takes a last line without its line end as a
// row). Rows are not delayed: a line is converted only once its end has
// come. A line that outgrows heldLineLimit is given as it comes, so that
// memory stays flat for any line.
inputReader holdingLineStarts(inputReader decoded) {
  struct holding {
    std::string held;       // decoded bytes, [start, size()) not yet given
    std::size_t start = 0;
    bool done = false;      // decoded returned 0: it is not called again
    int error = 0;          // the failure it returned
  };
  auto h = std::make_shared<holding>();
  return [decoded = std::move(decoded), h](char* buffer, std::size_t size, int& error) {
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    for (;;) {
      const std::string_view waiting = std::string_view(h->held).substr(h->start);
      // Up to the last line end that fits; else, once the line's end is
      // known or the line is too long to hold, as much of it as fits.
      std::size_t give = 0;
      const std::string_view fits = waiting.substr(0, size);
      for (std::size_t i = fits.size(); i != 0; --i) {
        if (isLineEnd(fits[i - 1])) {
          give = i;
          break;
        }
      }
      if (give == 0 && (std::any_of(waiting.begin(), waiting.end(), isLineEnd) ||
                        waiting.size() >= heldLineLimit || (h->done && h->error == 0))) {
        give = fits.size();
      }
      if (give != 0) {
        std::copy_n(waiting.data(), give, buffer);
        h->start += give;
        return give;
      }
      if (h->done) {
        // The start of a line that was cut, if any: not given.
        h->held.clear();
        h->start = 0;
        error = h->error;
        return std::size_t{0};
      }
      h->held.erase(0, h->start);
      h->start = 0;
      const std::size_t before = h->held.size();
      h->held.resize(before + inputBlockSize);
      int failure = 0;
      const std::size_t got = decoded(h->held.data() + before, inputBlockSize, failure);
      h->held.resize(before + got);
      if (got == 0) {
        h->done = true;
        h->error = failure;
      }
    }
  };
}

}  // namespace

inputReader decompressingReader(inputReader raw, compression format, decompressionState& state) {
  return holdingLineStarts(decodingReader(std::move(raw), format, state));
}

namespace {

inputReader decodingReader(inputReader raw, compression format, decompressionState& state) {
  std::shared_ptr<inflater> z(new inflater{format}, inflaterDeleter{});
  bool made = false;
  if (format == compression::gzip) {
    made = inflateInit2(&z->zlib, 15 + 16) == Z_OK;
  } else {
#if DELIM2SVM_HAS_ZSTD
    z->zstd.reset(ZSTD_createDCtx());
    made = z->zstd != nullptr;
#endif
  }
  if (!made) {
    return [](char*, std::size_t, int& error) {
      error = ENOMEM;
      return std::size_t{0};
    };
  }
  struct position {
    std::vector<char> in = std::vector<char>(inputBlockSize);
    std::size_t at = 0;           // the next compressed byte not yet given to the decoder
    std::size_t end = 0;          // the end of the compressed bytes read
    bool rawEnded = false;        // raw returned 0: it is not called again
    bool atBoundary = false;      // a member or frame has just ended
    bool outputFilled = false;    // the last call filled the caller's buffer: more may be held
    int pendingError = 0;         // a failure to report on the next call
  };
  auto at = std::make_shared<position>();
  return [raw = std::move(raw), z, at, format, &state](char* buffer, std::size_t size, int& error) {
    position& p = *at;
    if (p.pendingError != 0) {
      error = p.pendingError;
      return std::size_t{0};
    }
    for (;;) {
      if (p.at == p.end && !p.rawEnded && !p.outputFilled) {
        int rawError = 0;
        const std::size_t got = raw(p.in.data(), p.in.size(), rawError);
        if (got == 0) {
          p.rawEnded = true;
          if (rawError != 0) {
            p.pendingError = rawError;
            error = rawError;
            return std::size_t{0};
          }
        }
        p.at = 0;
        p.end = got;
      }
      if (p.at == p.end && p.rawEnded && !p.outputFilled) {
        if (p.atBoundary) return std::size_t{0};
        state.problem = problemAt(format, "ends early,", state.compressedBytes,
                                  "the input is cut short");
        p.pendingError = EIO;
        error = EIO;
        return std::size_t{0};
      }
      std::size_t used = 0;
      std::size_t produced = 0;
      bool ended = false;
      std::string failure;
      if (format == compression::gzip) {
        z_stream& s = z->zlib;
        s.next_in = reinterpret_cast<Bytef*>(p.in.data() + p.at);
        s.avail_in = static_cast<uInt>(p.end - p.at);
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = static_cast<uInt>(std::min<std::size_t>(size, std::size_t{1} << 30));
        const uInt room = s.avail_out;
        const int status = inflate(&s, Z_NO_FLUSH);
        used = p.end - p.at - s.avail_in;
        produced = room - s.avail_out;
        p.outputFilled = s.avail_out == 0;
        if (status == Z_STREAM_END) {
          ended = true;
          inflateReset(&s);
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
          failure = s.msg != nullptr ? s.msg : "not gzip data";
        }
      } else {
#if DELIM2SVM_HAS_ZSTD
        // libzstd takes a block's bytes before it decodes them, and a
        // failed call need not say how far it got: given at most 4 KiB a
        // call, the offset named lies within 4 KiB of the fault.
        constexpr std::size_t zstdStep = 4096;
        ZSTD_inBuffer in{p.in.data() + p.at, std::min(p.end - p.at, zstdStep), 0};
        ZSTD_outBuffer out{buffer, size, 0};
        const std::size_t status = ZSTD_decompressStream(z->zstd.get(), &out, &in);
        used = in.pos;
        produced = out.pos;
        p.outputFilled = out.pos == out.size;
        if (ZSTD_isError(status)) {
          used = in.size;
          failure = ZSTD_getErrorName(status);
        } else if (status == 0) {
          ended = true;
        }
#endif
      }
      p.at += used;
      state.compressedBytes += used;
      if (used != 0 || produced != 0) p.atBoundary = false;
      if (ended) p.atBoundary = true;
      if (!failure.empty()) {
        state.problem = problemAt(format, "is corrupt", state.compressedBytes, failure);
        p.pendingError = EIO;
        p.outputFilled = false;
        if (produced != 0) return produced;
        error = EIO;
        return std::size_t{0};
      }
      if (produced != 0) return produced;
    }
  };
}

}  // namespace

std::string unwrittenFormatProblem(compression format, std::string_view name) {
  const std::string tool(decompressCommand(format).substr(0, decompressCommand(format).find(' ')));
  return "this Windows build of delim2svm does not write " + std::string(compressionName(format)) +
         " files ('" + std::string(name) + "'): name the output .gz, or write to standard output " +
         "and compress it there: delim2svm ... -o - | " + tool + " -o " + shellWord(name);
}

std::string weightsWithCompressedOutputProblem(compression format, std::string_view name) {
  const std::string compress =
      format == compression::zstd ? "zstd -o " + shellWord(name) : "gzip > " + shellWord(name);
  return "--weight-file keeps a line for each row the output holds, which a compressed output ('" +
         std::string(name) + "') does not tell: write to standard output and compress it there: " +
         "delim2svm ... -o - | " + compress;
}

compression compressionOfOutputName(std::string_view name) {
  if (name.ends_with(".gz")) return compression::gzip;
  if (name.ends_with(".zst")) return compression::zstd;
  return compression::none;
}

struct compressorState {
  compression format;
  z_stream zlib{};
#if DELIM2SVM_HAS_ZSTD
  ZSTD_CCtx* zstd = nullptr;
#endif
  std::vector<char> out = std::vector<char>(std::size_t{1} << 16);
};

void compressorDeleter::operator()(compressorState* state) const {
  if (state->format == compression::gzip) deflateEnd(&state->zlib);
#if DELIM2SVM_HAS_ZSTD
  if (state->zstd != nullptr) ZSTD_freeCCtx(state->zstd);
#endif
  delete state;
}

namespace {

enum class compressStep { keepGoing, flush, finish };

// Runs the compressor over size bytes (none for a flush or the end) and
// writes what it gives, until it has taken them all and, for a flush or the
// end, given everything. False when a write or the compressor failed.
bool runCompressor(compressedOutput& output, const char* data, std::size_t size,
                   compressStep step) {
  compressorState& c = *output.state;
  const auto writeOut = [&output, &c](std::size_t n) {
    if (n == 0) return true;
    if (!output.write(c.out.data(), n)) return false;
    output.written += n;
    return true;
  };
  if (c.format == compression::gzip) {
    z_stream& s = c.zlib;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    s.avail_in = static_cast<uInt>(size);
    const int mode = step == compressStep::finish ? Z_FINISH
                     : step == compressStep::flush ? Z_SYNC_FLUSH
                                                   : Z_NO_FLUSH;
    for (;;) {
      s.next_out = reinterpret_cast<Bytef*>(c.out.data());
      s.avail_out = static_cast<uInt>(c.out.size());
      const int status = deflate(&s, mode);
      if (status == Z_STREAM_ERROR) {
        errno = EIO;
        return false;
      }
      if (!writeOut(c.out.size() - s.avail_out)) return false;
      if (status == Z_STREAM_END) return true;
      // Everything taken, and for a flush all given once room was left over.
      if (s.avail_in == 0 && (mode == Z_NO_FLUSH || s.avail_out != 0) && mode != Z_FINISH)
        return true;
    }
  }
#if DELIM2SVM_HAS_ZSTD
  ZSTD_inBuffer in{data, size, 0};
  const ZSTD_EndDirective mode = step == compressStep::finish  ? ZSTD_e_end
                                 : step == compressStep::flush ? ZSTD_e_flush
                                                               : ZSTD_e_continue;
  for (;;) {
    ZSTD_outBuffer out{c.out.data(), c.out.size(), 0};
    const std::size_t left = ZSTD_compressStream2(c.zstd, &out, &in, mode);
    if (ZSTD_isError(left)) {
      errno = EIO;
      return false;
    }
    if (!writeOut(out.pos)) return false;
    if (mode == ZSTD_e_continue ? in.pos == in.size : left == 0) return true;
  }
#else
  errno = EIO;
  return false;
#endif
}

}  // namespace

compressedOutput startCompressedOutput(compression format, compressedWriter write) {
  compressedOutput output;
  output.write = std::move(write);
  output.state.reset(new compressorState{format});
  bool made = false;
  if (format == compression::gzip) {
    made = deflateInit2(&output.state->zlib, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                        Z_DEFAULT_STRATEGY) == Z_OK;
  }
#if DELIM2SVM_HAS_ZSTD
  if (format == compression::zstd) {
    output.state->zstd = ZSTD_createCCtx();
    made = output.state->zstd != nullptr;
  }
#endif
  if (!made) output.state.reset();
  return output;
}

bool compressBytes(compressedOutput& output, const char* data, std::size_t size) {
  if (size == 0) return true;
  output.pending = true;
  return runCompressor(output, data, size, compressStep::keepGoing);
}

bool flushCompressed(compressedOutput& output) {
  if (!output.pending) return true;
  if (!runCompressor(output, nullptr, 0, compressStep::flush)) return false;
  output.pending = false;
  output.flushedAt = output.written;
  return true;
}

bool finishCompressed(compressedOutput& output) {
  if (!runCompressor(output, nullptr, 0, compressStep::finish)) return false;
  output.pending = false;
  output.flushedAt = output.written;
  return true;
}
