#include "io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>

#include "block_input.h"
#include "row_output.h"
#include "numbers/split_number.h"

int failureErrno() { return errno != 0 ? errno : EIO; }

std::string_view byteScanName(byteScan scan) {
  return scan == byteScan::avx2 ? "AVX2" : "portable";
}

bool byteScanSupported(byteScan scan) {
  if (scan == byteScan::portable) return true;
#if DELIM2SVM_X86_PATHS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

byteScan bestByteScan() {
  return byteScanSupported(byteScan::avx2) ? byteScan::avx2 : byteScan::portable;
}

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

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts text, or 0 when none does: no overlong form, no surrogate, nothing
// past U+10FFFF. Checked by hand: the standard library's one UTF-8 decoder,
// std::codecvt_utf8, is deprecated.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The second byte's range narrows after E0 (no overlong form), ED (no
  // surrogate), F0 (no overlong form) and F4 (nothing past U+10FFFF).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void appendEscaped(std::string& shown, unsigned char byte) {
  const char hex[] = "0123456789ABCDEF";
  shown += "\\x";
  shown.push_back(hex[byte >> 4]);
  shown.push_back(hex[byte & 15]);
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

std::string errorReason(int error) { return std::strerror(error); }

std::string shownText(std::string_view text, keptBytes keep) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      shown.push_back(text[i++]);
      continue;
    }
    std::size_t length =
        byte < 0x80 || keep == keptBytes::printableAscii ? 0 : utf8SequenceLength(text.substr(i));
    // C2 80 to C2 9F are the control characters U+0080 to U+009F, which
    // terminals obey as they do ESC sequences: both bytes are escaped (the
    // second then stands alone).
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) length = 0;
    if (length == 0) {
      appendEscaped(shown, byte);
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

std::string shownField(std::string_view text) {
  if (text.size() <= maxShownTextLength) return shownText(text, keptBytes::utf8Letters);
  // Cut at the last character that starts within the length and ends
  // within it: a sequence of UTF-8 is shown whole or not at all.
  std::size_t cut = 0;
  for (;;) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text.substr(cut)), 1);
    if (cut + length > maxShownTextLength) break;
    cut += length;
  }
  return shownText(text.substr(0, cut), keptBytes::utf8Letters) + "...";
}

inputReader holdingLineTails(const inputReader& read, heldLineTail& tail) {
  return [&read, &tail](char* buffer, std::size_t size, int& error) -> std::size_t {
    std::string& held = tail.bytes;
    for (;;) {
      // [start, safe) of what is held may be given: whole lines, or a line
      // given as it comes.
      if (tail.start != tail.safe) {
        const std::size_t give = std::min(tail.safe - tail.start, size);
        std::copy_n(held.data() + tail.start, give, buffer);
        tail.start += give;
        if (tail.start == held.size()) {
          held.clear();
          tail.start = 0;
          tail.safe = 0;
        }
        return give;
      }
      if (tail.ended) return 0;
      // What is held, a line's start, goes first, the read after it.
      held.erase(0, tail.start);
      tail.start = 0;
      tail.safe = 0;
      const std::size_t start = held.size();
      if (start >= size) {
        // More than the caller takes at once: read on into what is held.
        held.resize(start + size);
        const std::size_t got = read(held.data() + start, size, error);
        held.resize(start + got);
        if (got == 0) {
          if (error != 0) {
            held.clear();  // the start of a line that the failure cut
            return 0;
          }
          tail.ended = true;
          tail.safe = held.size();
          continue;
        }
        const std::size_t lastEnd = std::string_view(held).substr(start).rfind('\n');
        if (lastEnd != std::string_view::npos) {
          tail.passing = false;
          tail.safe = start + lastEnd + 1;
        } else if (tail.passing || held.size() >= heldTailLimit) {
          tail.passing = true;
          tail.safe = held.size();
        }
        continue;
      }
      std::copy_n(held.data(), start, buffer);
      held.clear();
      const std::size_t got = read(buffer + start, size - start, error);
      if (got == 0) {
        if (error != 0) return 0;  // the line's start is dropped with the failure
        tail.ended = true;
        return start;  // the last line, whole without its line end
      }
      const std::size_t filled = start + got;
      // Within a long line, memchr (vector code) tells a read without a
      // line end, which a search from the end would cross byte by byte.
      const std::size_t lastEnd =
          tail.passing && std::memchr(buffer + start, '\n', got) == nullptr
              ? std::string_view::npos
              : std::string_view(buffer + start, got).rfind('\n');
      if (lastEnd == std::string_view::npos) {
        if (tail.passing || filled >= heldTailLimit) {
          tail.passing = true;
          return filled;
        }
        held.assign(buffer, filled);
        continue;
      }
      tail.passing = false;
      const std::size_t whole = start + lastEnd + 1;
      held.assign(buffer + whole, filled - whole);
      return whole;
    }
  };
}
