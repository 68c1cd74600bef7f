#include "run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "stream.h"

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
         !plan.decimalComma && plan.thousands == '\0' && !plan.sparse && !plan.exact &&
         !plan.zeroBased && !plan.nameLabel && plan.skipLines == 0 && plan.comment == 0 &&
         !plan.missingWords &&
         !plan.qidColumn && !plan.weightColumn && plan.categorical.empty();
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

std::string quotedName(std::string_view name) { return '"' + escapedText(name) + '"'; }

std::string escapedText(std::string_view name) {
  return shownText(name, keptBytes::utf8Letters);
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

std::streamsize wholeRowsBuffer::xsputn(const char* data, std::streamsize size) {
  const std::streamsize taken = output->sputn(data, size);
  if (taken > 0) passed += static_cast<std::uint64_t>(taken);
  return taken;
}

wholeRowsBuffer::int_type wholeRowsBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int_type put = output->sputc(traits_type::to_char_type(c));
  if (!traits_type::eq_int_type(put, traits_type::eof())) ++passed;
  return put;
}

int wholeRowsBuffer::sync() {
  if (output->pubsync() == -1) return -1;
  wholeRows = passed;
  return 0;
}
