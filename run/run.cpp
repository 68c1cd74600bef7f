#include "run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "space_delimited.h"

std::optional<delimiterKind> delimiterOfLetter(char letter) {
  switch (letter) {
    case 's':
    case 'S':
    case 't':
    case 'T':
      return delimiterKind::spaceOrTab;
    case 'c':
    case 'C':
      return delimiterKind::comma;
    default:
      return std::nullopt;
  }
}

conversionPlan countedRowsPlan(std::int64_t attributes, bool zeroLabel, delimiterKind delimiter,
                               numberPath path) {
  conversionPlan plan;
  switch (delimiter) {
    case delimiterKind::spaceOrTab:
      plan.separator = fieldSeparator::whiteSpace;
      break;
    case delimiterKind::comma:
      plan.separator = fieldSeparator::character;
      break;
  }
  plan.delimiter = ',';
  plan.attributes = attributes;
  plan.zeroLabel = zeroLabel;
  plan.check = false;
  plan.rowsByCount = true;
  plan.path = path;
  return plan;
}

bool isCountedRowsPlan(const conversionPlan& plan) {
  const bool asCountedRowsRead = plan.separator == fieldSeparator::whiteSpace ||
                                 (plan.delimiter == ',' && !plan.check);
  return plan.rowsByCount && asCountedRowsRead && plan.attributes && !plan.header &&
         plan.label == labelPlace::first && plan.ignored.empty() && !plan.skipMissing &&
         !plan.decimalComma && !plan.sparse && !plan.exact && !plan.zeroBased && !plan.nameLabel;
}

conversionResult convert(const inputReader& input, std::ostream& out, const conversionPlan& plan,
                         const progressReport& progress) {
  if (!isCountedRowsPlan(plan)) return formatTable(input, out, plan, progress);
  // The count is at most maxAttributeCount, so that the row length fits.
  const auto rowLength = static_cast<std::int32_t>(*plan.attributes + 1);
  if (plan.separator == fieldSeparator::character) {
    return formatCommaDelimited(input, out, rowLength, plan.zeroLabel, progress);
  }
  return formatSpaceDelimitedOn(plan.path, input, out, rowLength, plan.zeroLabel, progress);
}

numberPathChoice chooseNumberPath(const char* value, bool (*supported)(numberPath)) {
  if (value == nullptr || *value == '\0') return {bestNumberPath(), {}};
  // The names as a user types them, in the order the message lists them.
  constexpr std::pair<std::string_view, numberPath> names[] = {
      {"portable", numberPath::portable},
      {"avx512", numberPath::avx512},
  };
  for (const auto& [name, path] : names) {
    if (value != name) continue;
    if (supported(path)) return {path, {}};
    return {path, "DELIM2SVM_NUMBER_PATH asks for " + std::string(name) +
                      ", which this processor does not have"};
  }
  return {numberPath::portable, "DELIM2SVM_NUMBER_PATH is '" + escapedText(value) +
                                    "': the number paths are portable and avx512"};
}

numberPathChoice numberPathOfEnvironment() {
  return chooseNumberPath(std::getenv("DELIM2SVM_NUMBER_PATH"));
}

std::string stopMessage(const conversionResult& result, const std::string& input,
                        const std::string& output) {
  switch (result.stop) {
    case conversionStop::complete:
      return {};
    case conversionStop::badInput:
      return result.detail;
    case conversionStop::writeFailed:
      return "Unable to write to " + output + ": " + result.detail;
    case conversionStop::readFailed:
      return "Unable to read " + input + ": " + result.detail;
  }
  return result.detail;
}

namespace {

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

std::string quotedName(std::string_view name) { return '"' + escapedText(name) + '"'; }

std::string escapedText(std::string_view name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      shown.push_back(name[i++]);
      continue;
    }
    std::size_t length = byte < 0x80 ? 0 : utf8SequenceLength(name.substr(i));
    // C2 80 to C2 9F are the control characters U+0080 to U+009F, which
    // terminals obey as they do ESC sequences: both bytes are escaped (the
    // second then stands alone).
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) length = 0;
    if (length == 0) {
      appendEscaped(shown, byte);
      ++i;
    } else {
      shown.append(name.substr(i, length));
      i += length;
    }
  }
  return shown;
}

std::string failureReason() { return std::strerror(failureErrno()); }

conversionResult closeOutput(conversionResult result, std::ofstream& outFile,
                             std::ostream& output) {
  errno = 0;
  if (&output == &outFile) {
    outFile.close();
  } else {
    output.flush();
  }
  if (output.fail() && result.stop != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, failureReason()};
  }
  return result;
}
