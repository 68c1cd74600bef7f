// The table conversion on arbitrary bytes with arbitrary choices. There is
// no slower reference for it; instead every run must hold these:
//   1. the same output bytes, the same result (how it stopped, with its
//      message word for word), the same class names numbered the same and
//      the same progress reports at the program's block size, at a block
//      size from the data (1 is a byte at a time: never the quick way
//      through a line) and with reads of uneven sizes (as a pipe gives what
//      has arrived), at both block sizes, on every number path and field
//      scan the processor has, and on worker threads whose blocks of lines
//      are cut at a size from the data (a line or a few);
//   2. every row written is one that SVM tools read: LABEL( INDEX:VALUE)*
//      and a line end, with nothing else; LABEL and every VALUE not empty
//      and without a blank, ':', '#' or a control byte; every INDEX a
//      decimal number, the indexes of a row rising from the first index
//      (0 with zeroBased, else 1) and, when the count is given, below the
//      first index plus the count. When values are checked, LABEL and every
//      VALUE are numbers as SVM tools read them (matched here by a grammar
//      of its own, not the program's); with class names LABEL is a whole
//      number from 1. No attribute written is zero when sparse, and no
//      label is zero with zeroLabel. With query ids and weights, "qid:N"
//      (N digits) follows the label and the row ends in a NUL and a number
//      from 0 up before its line end. This is checked on every output, not
//      only a complete one, since the rows before a stop stay in the file;
//   3. with lines as rows, a complete run writes exactly one row for each
//      line that is neither blank (nothing, or only spaces, tabs, CR, VT and
//      FF, and with a character delimiter that delimiter) nor the header,
//      less the rows that its note says were left out for a missing label.
//      A line is what lies before a LF, or after the
//      last one; no line can lie inside double quotes in a complete run,
//      since a line end inside quotes stops it.
// A crash, a hang or a sanitizer report is a finding too.
//
// FuzzedDataProvider takes the choices from the end of the data, one byte
// each, the last byte first; the input is what is left at the front. A
// corpus file is therefore its input followed by eight bytes:
//   repeat byte:      255 repeats the input up to 72 KiB, so that a field or
//                     a line can outgrow a block of the program's size (64
//                     KiB); any other value leaves the input as it is. It
//                     sets the sizes of the uneven reads too
//   block size byte:  1 + byte % 64 is the block size from the data; bit 7
//                     picks what options bit 7 sets
//   options byte 2:   bit 0 rows by count, bit 1 class names (a labelNamer
//                     that numbers names in the order they come), bit 2 no
//                     header, bit 3 lines that start with '#' left out, bit
//                     4 the first line left out, bit 5 "-" and "-1" the
//                     missing words, bit 6 thousands separators: '.' with
//                     the decimal comma, else ',' (an apostrophe with a ','
//                     delimiter), bit 7 column 2 the query ids and column 3
//                     the weights, or (block size byte's bit 7) column 2
//                     categorical, as codes numbered in the order the values
//                     come
//   count byte:       byte % 7: 0 leaves the count to the first line, else
//                     the count of attributes is byte % 7 - 1 (0 to 5)
//   ignored byte:     byte % 5: 0 leaves out no column, else that column
//                     (1 to 4)
//   label byte:       byte % 6: 0 first, 1 last, else column byte % 6 - 1
//                     (1 to 4)
//   options byte 1:   bit 0 header, 1 skip missing values, 2 decimal comma
//                     (not with a ',' delimiter), 3 sparse, 4 exact,
//                     5 zero-based, 6 zero label, 7 values not checked
//   separator byte:   byte % 5: white space, ',', ';', '|', tab

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "fuzz_common.h"
#include "table.h"

namespace {

constexpr char separators[] = {' ', ',', ';', '|', '\t'};

// What one run gave.
struct tableRunOutcome {
  conversionResult result;
  std::string output;
  std::vector<std::string> names;         // class names in the order they were numbered
  std::vector<std::int64_t> progressRows;  // the rows of each progress report
  bool bytesReadBeyondInput = false;       // a report told of more bytes than the input has
};

// Class names numbered 1, 2, 3 ... in the order they first come, as the
// label map numbers them.
labelNamer namesInOrder(std::map<std::string, std::int64_t, std::less<>>& numbers,
                        std::vector<std::string>& names) {
  return [&numbers, &names](std::string_view name, std::string& number, std::string&) {
    auto known = numbers.find(name);
    if (known == numbers.end()) {
      known = numbers.emplace(std::string(name), static_cast<std::int64_t>(names.size()) + 1).first;
      names.emplace_back(name);
    }
    number = std::to_string(known->second);
    return true;
  };
}

// Categories numbered 1, 2, 3 ... in their column in the order they first
// come, as the category map numbers codes; recorded in names as
// "COLUMN=VALUE".
categoryNamer codesInOrder(std::map<std::string, std::int64_t, std::less<>>& numbers,
                           std::vector<std::string>& names) {
  return [&numbers, &names](std::string_view column, std::string_view value, std::int64_t,
                            std::int64_t& number, std::string&) {
    std::string key = std::string(column) + "=" + std::string(value);
    auto known = numbers.find(key);
    if (known == numbers.end()) {
      const auto inColumn = std::count_if(names.begin(), names.end(), [&column](const auto& name) {
        return name.starts_with(std::string(column) + "=");
      });
      known = numbers.emplace(key, inColumn + 1).first;
      names.push_back(std::move(key));
    }
    number = known->second;
    return true;
  };
}

tableRunOutcome runTable(const std::string& input, tableChoices choices, bool namer,
                         std::size_t blockSize, const std::vector<std::size_t>& readSizes) {
  tableRunOutcome outcome;
  std::map<std::string, std::int64_t, std::less<>> numbers;
  if (namer) choices.nameLabel = namesInOrder(numbers, outcome.names);
  std::map<std::string, std::int64_t, std::less<>> codes;
  std::vector<std::string> categories;
  if (!choices.categorical.empty()) choices.nameCategory = codesInOrder(codes, categories);
  std::istringstream inFile(input);
  std::ostringstream outFile;
  std::size_t at = 0;
  std::size_t turn = 0;
  const inputReader reader =
      readSizes.empty()
          ? readerOfStream(inFile)
          : inputReader([&](char* buffer, std::size_t wanted, int&) {
              const std::size_t n =
                  std::min({wanted, readSizes[turn++ % readSizes.size()], input.size() - at});
              std::copy_n(input.data() + at, n, buffer);
              at += n;
              return n;
            });
  const progressReport progress = [&outcome, &input](std::int64_t rows, std::uint64_t bytesRead) {
    outcome.progressRows.push_back(rows);
    if (bytesRead > input.size()) outcome.bytesReadBeyondInput = true;
  };
  outcome.result = formatTable(reader, outFile, choices, progress, blockSize);
  outcome.output = outFile.str();
  outcome.names.insert(outcome.names.end(), categories.begin(), categories.end());
  return outcome;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text = "{";
  for (std::size_t i = 0; i < names.size() && i < 20; ++i) {
    if (i != 0) text += ", ";
    text += asLiteral(names[i]);
  }
  if (names.size() > 20) text += ", ... (" + std::to_string(names.size()) + " in all)";
  return text + "}";
}

std::string listed(const std::vector<std::int64_t>& rows) {
  std::string text = "{";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(rows[i]);
  }
  return text + "}";
}

std::string describeOutcome(const tableRunOutcome& outcome, const tableRunOutcome& other) {
  std::string text = describe(outcome.result);
  text += "\n  output: " + shown(outcome.output, other.output);
  if (!outcome.names.empty() || !other.names.empty())
    text += "\n  names:  " + listed(outcome.names);
  if (outcome.progressRows != other.progressRows)
    text += "\n  progress at rows " + listed(outcome.progressRows);
  return text;
}

std::string describeChoices(const tableChoices& choices, char separator, bool namer) {
  std::string text = "separator ";
  text += separator == ' ' ? "white space" : separator == '\t' ? "tab" : std::string(1, separator);
  if (choices.header) text += ", header";
  switch (choices.label) {
    case labelPlace::first:
      text += ", label first";
      break;
    case labelPlace::last:
      text += ", label last";
      break;
    case labelPlace::named:
      text += ", label column " + std::to_string(choices.labelColumn.number);
      break;
  }
  for (const columnName& ignored : choices.ignored)
    text += ", column " + std::to_string(ignored.number) + " ignored";
  if (choices.attributes) text += ", " + std::to_string(*choices.attributes) + " attributes";
  if (choices.skipMissing) text += ", skip missing";
  if (choices.noHeader) text += ", no header";
  if (choices.comment != 0) text += ", '#' comments";
  if (choices.skipLines != 0) text += ", " + std::to_string(choices.skipLines) + " lines skipped";
  if (choices.missingWords) text += ", missing words - and -1";
  if (choices.decimalComma) text += ", decimal comma";
  if (choices.thousands != '\0') text += std::string(", thousands '") + choices.thousands + "'";
  if (!choices.categorical.empty()) text += ", column 2 categorical (codes)";
  if (choices.sparse) text += ", sparse";
  if (choices.exact) text += ", exact";
  if (choices.zeroBased) text += ", zero-based";
  if (choices.zeroLabel) text += ", zero label";
  if (!choices.check) text += ", no check";
  if (choices.rowsByCount) text += ", rows by count";
  if (choices.qidColumn) text += ", query ids in column 2, weights in column 3";
  if (namer) text += ", class names";
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers SVM tools read, [+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?,
// matched a byte at a time: the fuzzer's own, so that a fault in the
// program's matcher cannot hide here.
bool isSvmNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < n && isDigit(text[i]); ++i) ++digits;
  if (i < n && text[i] == '.') {
    for (++i; i < n && isDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    for (; i < n && isDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

// A number (isSvmNumber) is zero when every digit before its exponent is.
bool isZeroSvmNumber(std::string_view number) {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// Empty when the text may stand as a label or a value; else what is wrong.
std::string fieldProblem(std::string_view text) {
  if (text.empty()) return "is empty";
  for (const char c : text) {
    if (c == ':' || c == '#') return "holds a ':' or a '#'";
    if (static_cast<unsigned char>(c) < 0x20) return "holds a control byte";
  }
  return {};
}

// Empty when every row of output is one that SVM tools read (property 2);
// else the first row that is not, and what is wrong with it.
std::string rowsProblem(std::string_view output, const tableChoices& choices, bool namer) {
  if (!output.empty() && output.back() != '\n') return "the output does not end with a line end";
  const std::int64_t firstIndex = choices.zeroBased ? 0 : 1;
  std::size_t lineStart = 0;
  std::int64_t rowNumber = 0;
  while (lineStart < output.size()) {
    const std::size_t lineEnd = output.find('\n', lineStart);
    const std::string_view whole = output.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    ++rowNumber;
    const auto wrong = [&](const std::string& what) {
      return "row " + std::to_string(rowNumber) + " " + asLiteral(whole.substr(0, 400)) + ": " + what;
    };
    std::string_view row = whole;
    if (choices.weightColumn) {
      const std::size_t mark = row.find('\0');
      if (mark == std::string_view::npos) return wrong("the row has no weight");
      const std::string_view weight = row.substr(mark + 1);
      if (!isSvmNumber(weight) || (weight[0] == '-' && !isZeroSvmNumber(weight)))
        return wrong("the weight is not a number from 0 up");
      row = row.substr(0, mark);
    }
    std::size_t at = row.find(' ');
    const std::string_view label = row.substr(0, at);
    if (const std::string problem = fieldProblem(label); !problem.empty())
      return wrong("the label " + problem);
    if (namer) {
      if (label[0] < '1' || label[0] > '9' || !std::all_of(label.begin(), label.end(), isDigit))
        return wrong("the label is not a whole number from 1");
    } else if (choices.check && !isSvmNumber(label)) {
      return wrong("the label is not a number");
    } else if (choices.zeroLabel && isSvmNumber(label) && isZeroSvmNumber(label)) {
      return wrong("the label is zero, which zeroLabel makes -1");
    }
    if (choices.qidColumn) {
      const std::size_t pairStart = at == std::string_view::npos ? row.size() : at + 1;
      at = row.find(' ', pairStart);
      const std::string_view qid = row.substr(pairStart, at - pairStart);
      if (!qid.starts_with("qid:") || qid.size() == 4 ||
          !std::all_of(qid.begin() + 4, qid.end(), isDigit))
        return wrong("no query id after the label");
    }
    std::optional<std::int64_t> lastIndex;
    while (at != std::string_view::npos) {
      const std::size_t pairStart = at + 1;
      at = row.find(' ', pairStart);
      const std::string_view pair = row.substr(pairStart, at - pairStart);
      const std::string where = "the pair " + asLiteral(pair.substr(0, 100));
      const std::size_t colon = pair.find(':');
      if (colon == std::string_view::npos) return wrong(where + " has no ':'");
      const std::string_view index = pair.substr(0, colon);
      const std::string_view value = pair.substr(colon + 1);
      if (index.empty() || index.size() > 18 || !std::all_of(index.begin(), index.end(), isDigit) ||
          (index.size() > 1 && index[0] == '0'))
        return wrong(where + ": the index is not a decimal number");
      std::int64_t number = 0;
      for (const char c : index) number = number * 10 + (c - '0');
      if (number < firstIndex) return wrong(where + ": the index is below the first index");
      if (lastIndex && number <= *lastIndex) return wrong(where + ": the indexes do not rise");
      if (choices.attributes && number >= firstIndex + *choices.attributes)
        return wrong(where + ": the index is past the count of attributes, " +
                     std::to_string(*choices.attributes));
      lastIndex = number;
      if (const std::string problem = fieldProblem(value); !problem.empty())
        return wrong(where + ": the value " + problem);
      if (choices.check && !isSvmNumber(value)) return wrong(where + ": the value is not a number");
      if (choices.sparse && isSvmNumber(value) && isZeroSvmNumber(value))
        return wrong(where + ": a zero value, which sparse leaves out");
    }
  }
  return {};
}

// The rows that a complete run with lines as rows writes (property 3): one
// for each line that is neither blank nor the header, nor among the lines
// skipped first or a comment. A line of only the delimiter (with a
// character delimiter) and blanks is blank too. A byte order mark that the
// input begins with is not part of the first line.
std::int64_t expectedRows(std::string_view input, const tableChoices& choices) {
  const bool header = choices.header;
  const char delimiter =
      choices.separator == fieldSeparator::character ? choices.delimiter : '\0';
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  std::int64_t lines = 0;
  std::int64_t lineNumber = 0;
  std::size_t lineStart = 0;
  while (lineStart < input.size()) {
    std::size_t lineEnd = input.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = input.size();
    const std::string_view line = input.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (++lineNumber <= choices.skipLines) continue;
    if (choices.comment != 0 && line.starts_with(choices.comment)) continue;
    const bool blank = std::all_of(line.begin(), line.end(), [delimiter](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
             (delimiter != 0 && c == delimiter);
    });
    if (!blank) ++lines;
  }
  return header && lines > 0 ? lines - 1 : lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider provider(data, size);
  const char separator = separators[provider.ConsumeIntegral<std::uint8_t>() % 5];
  const auto options = provider.ConsumeIntegral<std::uint8_t>();
  const auto labelByte = provider.ConsumeIntegral<std::uint8_t>();
  const auto ignoredByte = provider.ConsumeIntegral<std::uint8_t>();
  const auto countByte = provider.ConsumeIntegral<std::uint8_t>();
  const auto moreOptions = provider.ConsumeIntegral<std::uint8_t>();
  const auto blockByte = provider.ConsumeIntegral<std::uint8_t>();
  const std::size_t blockSize = 1 + blockByte % 64u;
  const std::uint8_t repeatByte = provider.ConsumeIntegral<std::uint8_t>();
  const std::string payload = provider.ConsumeRemainingBytesAsString();
  const std::size_t repeats = repeatsFor(repeatByte, payload.size());
  std::string input;
  input.reserve(payload.size() * repeats);
  for (std::size_t i = 0; i < repeats; ++i) input += payload;

  tableChoices choices;
  choices.separator = separator == ' ' ? fieldSeparator::whiteSpace : fieldSeparator::character;
  choices.delimiter = separator == ' ' ? ',' : separator;
  choices.header = (options & 1) != 0;
  choices.skipMissing = (options & 2) != 0;
  choices.decimalComma = (options & 4) != 0 && separator != ',';
  choices.sparse = (options & 8) != 0;
  choices.exact = (options & 16) != 0;
  choices.zeroBased = (options & 32) != 0;
  choices.zeroLabel = (options & 64) != 0;
  choices.check = (options & 128) == 0;
  switch (labelByte % 6) {
    case 0:
      choices.label = labelPlace::first;
      break;
    case 1:
      choices.label = labelPlace::last;
      break;
    default:
      choices.label = labelPlace::named;
      choices.labelColumn.number = labelByte % 6 - 1;
      break;
  }
  if (ignoredByte % 5 != 0) choices.ignored = {columnName{ignoredByte % 5, ""}};
  if (countByte % 7 != 0) choices.attributes = countByte % 7 - 1;
  choices.rowsByCount = (moreOptions & 1) != 0;
  const bool namer = (moreOptions & 2) != 0;
  choices.noHeader = (moreOptions & 4) != 0 && !choices.header;
  if ((moreOptions & 8) != 0) choices.comment = '#';
  if ((moreOptions & 16) != 0) choices.skipLines = 1;
  if ((moreOptions & 32) != 0) choices.missingWords = std::vector<std::string>{"-", "-1"};
  if ((moreOptions & 64) != 0)
    choices.thousands = choices.decimalComma ? '.' : separator == ',' ? '\'' : ',';
  if ((moreOptions & 128) != 0) {
    if ((blockByte & 128) != 0) {
      choices.categorical = {columnName{2, ""}};
      choices.categoryCodes = true;
    } else {
      choices.qidColumn = columnName{2, ""};
      choices.weightColumn = columnName{3, ""};
    }
  }

  std::string described = describeChoices(choices, separator, namer) + ", input " +
                          asLiteral(std::string_view(payload).substr(0, 1000));
  // Appended one by one: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary.
  if (repeats > 1) {
    described += ' ';
    described += std::to_string(repeats);
    described += " times";
  }

  // The run at the program's block size is the one the others must match.
  const tableRunOutcome first = runTable(input, choices, namer, inputBlockSize, {});
  FUZZ_CHECK(!first.bytesReadBeyondInput, whole,
             described + ": a progress report told of more bytes than the input has",
             "at most " + std::to_string(input.size()) + " bytes");
  const std::vector<std::size_t> readSizes = {1u + repeatByte % 7u, blockSize, 1,
                                              3u + repeatByte % 61u};
  struct otherRun {
    std::size_t blockSize;
    bool uneven;
    numberPath path;
    byteScan scan;
    int jobs = 1;
    std::size_t jobBlockSize = defaultJobBlockSize;
  };
  std::vector<otherRun> others = {
      {blockSize, false, choices.path, choices.scan},
      {inputBlockSize, true, choices.path, choices.scan},
      {blockSize, true, choices.path, choices.scan},
      {inputBlockSize, false, choices.path, choices.scan, 3, blockSize},
      {blockSize, true, choices.path, choices.scan, 2, 4 * blockSize}};
  // Every other number path and field scan the processor has, at the
  // program's block size.
  for (const numberPath path : allNumberPaths)
    if (path != choices.path && numberPathSupported(path))
      others.push_back({inputBlockSize, false, path, choices.scan});
  for (const byteScan scan : allByteScans)
    if (scan != choices.scan && byteScanSupported(scan))
      others.push_back({inputBlockSize, false, choices.path, scan});
  for (const otherRun& other : others) {
    tableChoices otherChoices = choices;
    otherChoices.path = other.path;
    otherChoices.scan = other.scan;
    otherChoices.jobs = other.jobs;
    otherChoices.jobBlockSize = other.jobBlockSize;
    otherChoices.rowsInBlocks = other.jobs == 2;
    const tableRunOutcome outcome =
        runTable(input, otherChoices, namer, other.blockSize,
                 other.uneven ? readSizes : std::vector<std::size_t>{});
    std::string run = described + ", block size " + std::to_string(other.blockSize);
    if (other.uneven) run += ", uneven reads";
    if (other.path != choices.path) run += std::string(", ") + std::string(numberPathName(other.path)) + " path";
    if (other.scan != choices.scan) run += std::string(", ") + std::string(byteScanName(other.scan)) + " scan";
    if (other.jobs != 1)
      run += ", " + std::to_string(other.jobs) + " threads, blocks of " +
             std::to_string(other.jobBlockSize) + " bytes";
    FUZZ_CHECK(outcome.result == first.result && outcome.output == first.output &&
                   outcome.names == first.names && outcome.progressRows == first.progressRows,
               whole, run + "\n  " + describeOutcome(outcome, first),
               "block size " + std::to_string(inputBlockSize) + "\n  " +
                   describeOutcome(first, outcome));
    FUZZ_CHECK(!outcome.bytesReadBeyondInput, whole,
               run + ": a progress report told of more bytes than the input has",
               "at most " + std::to_string(input.size()) + " bytes");
  }

  // The header line given apart (--columns) and the rows as a piece of
  // their own from line 2 (--first-line 2): the whole's rows and stop, a
  // message about the header naming --columns for line 1. Left out: a
  // header that the start of the input decides (UTF-16 in its first
  // bytes, after a byte order mark), one whose quotes, CR or '#' reach
  // into the lines after it, and a blank one.
  const std::size_t headerEnd = input.find('\n');
  const std::string_view headerLine = std::string_view(input).substr(0, headerEnd);
  const std::string_view rest =
      headerEnd == std::string::npos ? std::string_view() : std::string_view(input).substr(headerEnd + 1);
  const std::string_view blanks = choices.separator == fieldSeparator::character
                                      ? std::string_view(separator == '\t' ? "\t " : " \t")
                                      : std::string_view(" \t\v\f");
  if (choices.header && !choices.rowsByCount && choices.skipLines == 0 &&
      headerEnd != std::string::npos && headerLine.size() >= 4 &&
      headerLine.find_first_of(std::string_view("\r\"#\0", 4)) == std::string_view::npos &&
      headerLine.find_first_not_of(std::string(blanks) + choices.delimiter) != std::string_view::npos &&
      !input.starts_with("\xEF\xBB\xBF") && !input.starts_with("\xFE\xFF") &&
      !input.starts_with("\xFF\xFE")) {
    tableChoices piece = choices;
    piece.columns = std::string(headerLine);
    piece.firstLineNumber = 2;
    const tableRunOutcome outcome = runTable(std::string(rest), piece, namer, blockSize, {});
    std::string detail = outcome.result.detail;
    for (std::size_t at = detail.find("--columns"); at != std::string::npos;
         at = detail.find("--columns", at))
      detail.replace(at, 9, "line 1");
    FUZZ_CHECK(outcome.result.stop == first.result.stop && detail == first.result.detail &&
                   outcome.output == first.output && outcome.names == first.names,
               whole, described + ", the header as --columns\n  " + describeOutcome(outcome, first),
               "the whole\n  " + describeOutcome(first, outcome));
  }

  const std::string problem = rowsProblem(first.output, choices, namer);
  FUZZ_CHECK(problem.empty(), whole,
             described + "\n  " + describeOutcome(first, first) + "\n  " + problem,
             "rows that SVM tools read");

  if (first.result.stop == conversionStop::complete && !choices.rowsByCount) {
    // "N rows left out, ...": the note of rows whose label was missing.
    std::int64_t leftOut = 0;
    if (first.result.detail.find(" left out") != std::string::npos)
      leftOut = std::stoll(first.result.detail);
    const auto rows =
        static_cast<std::int64_t>(std::count(first.output.begin(), first.output.end(), '\n')) +
        leftOut;
    const std::int64_t expected = expectedRows(input, choices);
    FUZZ_CHECK(rows == expected, whole,
               described + "\n  " + describeOutcome(first, first) + "\n  " +
                   std::to_string(rows) + " rows",
               std::to_string(expected) + " rows, one for each line neither blank nor the header");
  }
  return 0;
}
