// Options are read with getopt_long: it is part of the C library, so the
// program still builds with nothing but CMake and a compiler, and it gives
// the forms people expect of a command (-n13, -n 13, --attributes=13,
// --attr 13, -zq). Its own
// messages are turned off (opterr = 0) so that every problem is reported in
// one form, by the caller, with the program's name and the hint to --help.

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"

#ifndef DELIM2SVM_VERSION
#error "DELIM2SVM_VERSION comes from the CMake project"
#endif
#ifndef DELIM2SVM_COPYRIGHT
#error "DELIM2SVM_COPYRIGHT comes from the CMake project"
#endif

namespace {

// Long options without a short form.
enum : int {
  // Starts above the value of any character, so that a code getopt_long returns for a long option
  // cannot be mistaken for a short option's letter. The names below count up from here.
  versionOption = 256,
  headerOption,
  ignoreOption,
  missingOption,
  decimalCommaOption,
  zeroBasedOption,
  labelMapOption,
  rowsByCountOption,
  noCheckOption,
  noHeaderOption,
  skipOption,
  commentOption,
  missingWordsOption,
  thousandsOption,
  columnsOption,
  firstLineOption,
  qidOption,
  weightOption,
  weightFileOption,
  // Categorical columns and the feature map.
  categoricalOption,
  categoricalCodesOption,
  categoryMapOption,
  fixedMapsOption,
  featureMapOption,
};

// With a null third member, getopt_long returns the fourth: a letter where a short form exists, so
// that both forms reach the same case, or else a code from the enum above. The entry of nulls must
// stay last, since getopt_long stops at it. A new name may make a shortened form ambiguous that
// was accepted before.
constexpr option longOptions[] = {
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"attributes", required_argument, nullptr, 'n'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"zero-to-minus-one", no_argument, nullptr, 'z'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {"header", no_argument, nullptr, headerOption},
    {"label", required_argument, nullptr, 'l'},
    {"ignore", required_argument, nullptr, ignoreOption},
    {"missing", required_argument, nullptr, missingOption},
    {"decimal-comma", no_argument, nullptr, decimalCommaOption},
    {"sparse", no_argument, nullptr, 's'},
    {"exact", no_argument, nullptr, 'x'},
    {"zero-based", no_argument, nullptr, zeroBasedOption},
    {"label-map", required_argument, nullptr, labelMapOption},
    {"rows-by-count", no_argument, nullptr, rowsByCountOption},
    {"no-check", no_argument, nullptr, noCheckOption},
    {"buffered", no_argument, nullptr, 'b'},
    {"no-header", no_argument, nullptr, noHeaderOption},
    {"skip", required_argument, nullptr, skipOption},
    {"comment", required_argument, nullptr, commentOption},
    {"missing-words", required_argument, nullptr, missingWordsOption},
    {"thousands", required_argument, nullptr, thousandsOption},
    {"row-at-once", no_argument, nullptr, 'u'},
    {"jobs", required_argument, nullptr, 'j'},
    {"columns", required_argument, nullptr, columnsOption},
    {"first-line", required_argument, nullptr, firstLineOption},
    {"qid", required_argument, nullptr, qidOption},
    {"weight", required_argument, nullptr, weightOption},
    {"weight-file", required_argument, nullptr, weightFileOption},
    {"categorical", required_argument, nullptr, categoricalOption},
    {"categorical-codes", no_argument, nullptr, categoricalCodesOption},
    {"category-map", required_argument, nullptr, categoryMapOption},
    {"fixed-maps", no_argument, nullptr, fixedMapsOption},
    {"feature-map", required_argument, nullptr, featureMapOption},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value come back as ':' rather than '?'.
constexpr const char* shortOptions = ":i:o:n:d:zqhl:sxbuj:";

// The option as the user wrote it: a long one from its argument (without
// any "=value"), a short one from its letter, which may have been one of
// several behind one "-".
std::string typedOption(const char* argument, int letter) {
  // A null argument becomes an empty text, which takes the short form below.
  const std::string_view text = argument != nullptr ? argument : "";
  // Without a "=", find gives npos and substr keeps the whole text; "--jobs=0" gives "--jobs". A
  // shortened name stays as short as it was typed.
  if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
  return std::string("-") + static_cast<char>(letter);
}

// Starts from fresh options, so that what was taken before the problem does not reach the caller
// along with it. This is why the functions below may store a value first and refuse it afterwards.
commandOptions usageError(std::string problem) {
  commandOptions options;
  options.action = commandAction::usageError;
  options.problem = std::move(problem);
  return options;
}

// Only text is folded, so word must be given in lower case. Folding covers A to Z and asks no
// locale: 'T' (84) plus 32 is 't' (116), while bytes outside that range must match as they are.
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != word[i]) return false;
  }
  return true;
}

// A whole number from 1 to 2^31 - 1, or nullopt.
std::optional<std::int64_t> columnNumber(std::string_view text) {
  // The 32-bit type sets the upper bound: from_chars reports 2147483648 as out of range instead of
  // wrapping it.
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that is no digit, so "3x" reads 3 but leaves end
  // before the x and is refused. A minus sign is read and then fails the test against 1.
  if (text.empty() || text[0] == '+' || error != std::errc{} || end != text.data() + text.size() ||
      number < 1)
    return std::nullopt;
  return number;
}

// Whether a text is all digits: a column number, right or wrong.
bool isDigits(std::string_view text) {
  // The test for an empty text is needed because all_of holds for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

// A column as --label and --ignore take it: a number from 1 or a name.
columnName columnOfText(std::string_view text) {
  // Just one of number and name is filled in: a number of 0 marks a column given by name. Thus "3"
  // is column 3 and "price" a name. "0" or a number past 2^31 - 1 also comes out as a name, which
  // callers catch with isDigits. A header name that is itself a valid number, such as "12", is
  // always taken as the number.
  columnName column;
  if (const std::optional<std::int64_t> number = columnNumber(text)) {
    column.number = *number;
  } else {
    column.name = std::string(text);
  }
  return column;
}

// What readOptions keeps of the options besides the options themselves.
struct optionsSeen {
  // These flags tell an option that was given from one left out, which the stored value alone may
  // not show: "-i ''" counts as given though its text is empty.
  bool input = false;
  bool output = false;
  bool delimiter = false;
  std::string namedColumn;  // the option of a column given by name, for the check against --header
  bool header = false;      // --header itself, which --columns sets in the plan too
  bool columns = false;
};

// A table cut into pieces: --columns NAMES (the header line, which the
// input does not hold) and --first-line N (the number in the whole file of
// the input's first line).
std::string takeColumns(std::string_view text, conversionPlan& plan, optionsSeen& seen) {
  // The header is a single line, so a line feed anywhere in it is refused, even at the end.
  if (text.find('\n') != std::string_view::npos)
    return "--columns takes the header line alone, not text with a line end";
  if (text.find_first_not_of(" \t\r") == std::string_view::npos)
    return "--columns needs the header line: the names, separated by the delimiter";
  plan.columns = std::string(text);
  // Makes names usable in --label, --ignore and the like, since problemOfWhole accepts a named
  // column only when plan.header is set. The separate flag in seen keeps --columns apart from a
  // --header the user typed.
  plan.header = true;
  seen.columns = true;
  return {};
}

// Reads into 64 bits, so files of more than 2^31 lines can be numbered. Zero, a sign, trailing
// text and a number too large for 64 bits all give the same message.
std::string takeFirstLineNumber(std::string_view text, conversionPlan& plan) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || text[0] == '+' || error != std::errc{} ||
      end != text.data() + text.size() || number < 1)
    return "--first-line takes the number of the input's first line in the whole file, from 1, "
           "not '" +
           escapedText(text) + "'";
  plan.firstLineNumber = number;
  return {};
}

// The lines around the table and the missing words: --skip N, --comment
// CHAR, --missing-words LIST.
std::string takeSkippedLines(std::string_view text, conversionPlan& plan) {
  // Unlike the other counts from 1, zero is accepted and skips nothing. from_chars takes no
  // leading plus sign, so "+5" is refused as well.
  std::int64_t count = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count < 0)
    return "--skip takes a number of lines from 0, not '" + escapedText(text) + "'";
  plan.skipLines = count;
  return {};
}

// Takes one byte from 0x21 to 0x7e less the refused ones, so blanks, control characters and
// characters of several UTF-8 bytes are turned down. The size test must stay first, since text[0]
// may be read only when there is one. The casts make the range tests mean the same whether char is
// signed or not.
std::string takeComment(std::string_view text, conversionPlan& plan) {
  // A character that starts a number or a field would leave rows out.
  const std::string_view refused = "0123456789+-.\"";
  if (text.size() != 1 || static_cast<unsigned char>(text[0]) <= ' ' ||
      static_cast<unsigned char>(text[0]) >= 0x7f || refused.find(text[0]) != std::string_view::npos)
    return "--comment takes one character that starts no number, such as '#', not '" +
           escapedText(text) + "'";
  plan.comment = text[0];
  return {};
}

// Replaces the list instead of adding to it, so the last --missing-words counts. Empty items are
// passed over, where --ignore refuses them: "NULL,,None," gives NULL and None, and an empty text
// gives a list of no words.
std::string takeMissingWords(std::string_view text, conversionPlan& plan) {
  std::vector<std::string> words;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    if (!word.empty()) words.emplace_back(word);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  plan.missingWords = std::move(words);
  return {};
}

// A label that --ignore leaves out too, as the command line shows it: the
// same number or the same name.
bool labelIgnoredToo(const conversionPlan& plan) {
  // labelColumn is filled in only when the label is named, so first and last have nothing to
  // compare here.
  if (plan.label != labelPlace::named) return false;
  // Both members must agree, as columnOfText fills in only one of them. A number and a name that
  // mean the same column do not match: that takes the header, which is not read here.
  return std::any_of(plan.ignored.begin(), plan.ignored.end(), [&plan](const columnName& column) {
    return column.number == plan.labelColumn.number && column.name == plan.labelColumn.name;
  });
}

// -j, --jobs: the threads that convert, 1 to maxJobs.
std::string takeJobs(std::string_view text, commandOptions& options) {
  // An int is wide enough to hold what is typed or to fail: a number too large for it sets error,
  // so the comparison with maxJobs never sees a wrapped value.
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || jobs < 1 ||
      jobs > maxJobs) {
    return "-j takes a number of threads from 1 to " + std::to_string(maxJobs) + ", not '" +
           escapedText(text) + "'";
  }
  options.jobs = jobs;
  return {};
}

// Zero is a valid count here, so the start value of -1 lies outside the accepted range. The
// message and the test both take their limit from maxAttributeCount, as the help text does.
std::string takeAttributeCount(std::string_view text, conversionPlan& plan) {
  std::int32_t count = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count < 0 ||
      count > maxAttributeCount) {
    return "the attribute count must be a whole number from 0 to " +
           std::to_string(maxAttributeCount) + ", not '" + escapedText(text) + "'";
  }
  plan.attributes = count;
  return {};
}

// Sets both separator and delimiter in each accepted case, so that a second -d leaves nothing of
// the first. Letters are tried before the signs, and only for a text of one character.
std::string takeDelimiter(std::string_view text, conversionPlan& plan) {
  const std::optional<delimiterKind> letter =
      text.size() == 1 ? delimiterOfLetter(text[0]) : std::nullopt;
  if (letter) {
    plan.separator = *letter == delimiterKind::spaceOrTab ? fieldSeparator::whiteSpace
                                                          : fieldSeparator::character;
    // Stored for white space too, where it separates nothing. Code that compares plan.delimiter
    // must therefore test for fieldSeparator::character first, as problemOfWhole does.
    plan.delimiter = ',';
  } else if (text == "," || text == ";" || text == "|") {
    plan.separator = fieldSeparator::character;
    plan.delimiter = text[0];
  } else if (text == "\t" || text == "\\t" || equalsIgnoringCase(text, "tab")) {
    plan.separator = fieldSeparator::character;
    plan.delimiter = '\t';
  } else {
    return "the delimiter must be s or t (spaces or tabs), c or ',', ';', '|' or tab, not '" +
           escapedText(text) + "'";
  }
  return {};
}

// The words first and last are tried before names and in any letter case, so a column whose header
// is "Last" can be given only by its number.
std::string takeLabelColumn(std::string_view text, conversionPlan& plan, optionsSeen& seen) {
  if (equalsIgnoringCase(text, "first")) {
    plan.label = labelPlace::first;
  } else if (equalsIgnoringCase(text, "last")) {
    plan.label = labelPlace::last;
  } else if (text.empty()) {
    return "the label column must be first, last, a number or a name, not ''";
  } else {
    plan.label = labelPlace::named;
    plan.labelColumn = columnOfText(text);
    // Digits that gave no column number are 0 or too large. Without this test "0" would be looked
    // for as a column name and the message would speak of a missing header.
    if (plan.labelColumn.number == 0 && isDigits(text)) {
      return "columns are numbered from 1, so --label " + escapedText(text) + " names none";
    }
    // Whether names can be used is settled in problemOfWhole, because --header may come later on
    // the command line. The first option that names a column is enough for that message.
    if (plan.labelColumn.number == 0 && seen.namedColumn.empty()) seen.namedColumn = "--label";
  }
  return {};
}

// Splits text at the commas and adds each item, so that several --ignore options add up: "3,price"
// adds column 3 and then the name price. A name that holds a comma cannot be given this way, as
// quotes mean nothing here; its number can.
std::string takeIgnoredColumns(std::string_view text, conversionPlan& plan, optionsSeen& seen) {
  // Kept for the message, because text loses its front with each turn of the loop.
  const std::string_view whole = text;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Refuses "", "3,,5" and "3," alike: after a last comma the remaining text is empty, and the
    // next turn finds it here.
    if (item.empty()) {
      return "--ignore takes column numbers or names separated by commas, not '" +
             escapedText(whole) + "'";
    }
    plan.ignored.push_back(columnOfText(item));
    if (plan.ignored.back().number == 0 && isDigits(item)) {
      return "columns are numbered from 1, so --ignore " + escapedText(item) + " names none";
    }
    if (plan.ignored.back().number == 0 && seen.namedColumn.empty()) seen.namedColumn = "--ignore";
    // The list ends only at an item without a comma after it, so this is the loop's one exit
    // without a problem.
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
  }
}

// --qid and --weight: a column number from 1 or a name, as --label takes
// one.
std::string takeSideColumn(const char* option, std::string_view text,
                           std::optional<columnName>& column, optionsSeen& seen) {
  // The value in column is what marks the option as given; problemOfSideColumns tests it. An empty
  // text is refused first, as it would pass for a name and leave neither a number nor a name.
  if (text.empty()) return std::string(option) + " takes a column number or name, not ''";
  column = columnOfText(text);
  if (column->number == 0 && isDigits(text)) {
    return "columns are numbered from 1, so " + std::string(option) + " " + escapedText(text) +
           " names none";
  }
  // option goes into the later message as it stands, so callers must pass the option's spelling
  // with its dashes.
  if (column->number == 0 && seen.namedColumn.empty()) seen.namedColumn = option;
  return {};
}

// The problem of --qid, --weight and --weight-file as a whole: the weights
// need their file and the file its weights, and a column given to two of
// --label, --ignore, --qid and --weight (the same number or name) cannot
// be both.
std::string problemOfSideColumns(const commandOptions& options) {
  // Runs after all options are taken, since the partner of --weight or the other use of a column
  // may come in any order.
  const conversionPlan& plan = options.plan;
  if (plan.weightColumn && options.weightFile.empty())
    return "--weight needs --weight-file FILE, the file its values go to";
  if (!plan.weightColumn && !options.weightFile.empty())
    return "--weight-file needs --weight COLUMN, the column of the weights";
  if (options.weightFile == standardStreamName) {
    return "--weight-file needs a file, not '-': a weight file is cut back to the rows "
           "written after a stop";
  }
  // Compares columns as typed, like labelIgnoredToo: "--qid 2 --ignore 2" is caught here, but
  // "--qid 2 --ignore query" is not, even when query heads column 2.
  const auto same = [](const columnName& a, const columnName& b) {
    return a.number == b.number && a.name == b.name;
  };
  const auto shown = [](const columnName& column) {
    // An empty name means that the column was given by number, so the message repeats the form the
    // user chose.
    return escapedText(column.name.empty() ? std::to_string(column.number) : column.name);
  };
  // Runs both columns through the same tests. Each pair holds a pointer to the optional in the
  // plan, so *column is the optional and **column the columnName in it.
  for (const auto& [column, option] :
       {std::pair{&plan.qidColumn, "--qid"}, std::pair{&plan.weightColumn, "--weight"}}) {
    // An option not given holds no columnName, and reading one through **column below would be
    // undefined.
    if (!*column) continue;
    const std::string given = std::string(option) + " " + shown(**column);
    // labelColumn counts only when the label is named; for first and last it is left out of the
    // comparison.
    if (plan.label == labelPlace::named && same(plan.labelColumn, **column))
      return given + " is the label's column too (--label): a column is one or the other";
    for (const columnName& ignored : plan.ignored)
      if (same(ignored, **column)) return given + " is left out by --ignore too";
    for (const columnName& categorical : plan.categorical)
      if (same(categorical, **column))
        return given + " is named by --categorical too: a column is one or the other";
  }
  // The loop compares each of the two with the other options but not with each other, so this pair
  // has its own test.
  if (plan.qidColumn && plan.weightColumn && same(*plan.qidColumn, *plan.weightColumn))
    return "--qid and --weight name the same column: a column is one or the other";
  return {};
}

// --thousands: '.', ',', ''' or a blank; a blank (a space, or U+00A0 or
// U+202F given as itself) stands for all three.
std::string takeThousands(std::string_view text, conversionPlan& plan) {
  if (text == "." || text == "," || text == "'") {
    // A later --thousands overwrites this one. A value of '\0' in the plan stands for no mark at
    // all, which is what problemOfWhole tests.
    plan.thousands = text[0];
  } else if (text == " " || text == "\xC2\xA0" || text == "\xE2\x80\xAF") {
    // plan.thousands is a single char, while U+00A0 takes two bytes in UTF-8 and U+202F three, so
    // a plain space is stored for each of these blanks.
    plan.thousands = ' ';
  } else {
    return "--thousands takes . , ' or a blank, not '" + escapedText(text) + "'";
  }
  return {};
}

// --categorical: column numbers or names, as --ignore takes them.
std::string takeCategoricalColumns(std::string_view text, conversionPlan& plan,
                                   optionsSeen& seen) {
  const std::string_view whole = text;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // An empty item is refused before columnOfText sees it, which would make it a column with
    // neither number nor name. "city," fails here on its second turn.
    if (item.empty()) {
      return "--categorical takes column numbers or names separated by commas, not '" +
             escapedText(whole) + "'";
    }
    // Adds to the list, so "--categorical 2 --categorical city" gives the same two columns as
    // "--categorical 2,city".
    plan.categorical.push_back(columnOfText(item));
    if (plan.categorical.back().number == 0 && isDigits(item)) {
      return "columns are numbered from 1, so --categorical " + escapedText(item) + " names none";
    }
    if (plan.categorical.back().number == 0 && seen.namedColumn.empty())
      seen.namedColumn = "--categorical";
    if (comma == std::string_view::npos) return {};
    text.remove_prefix(comma + 1);
  }
}

// The options of categorical columns and the feature map; nullopt when
// option is none of them.
std::optional<std::string> takeCategoryOption(int option, commandOptions& options,
                                              optionsSeen& seen) {
  // The result has three meanings: nullopt hands the option on to takeOption's own switch, an
  // empty string says it was taken, and a text is the problem with it.
  switch (option) {
    case categoricalOption:
      return takeCategoricalColumns(optarg, options.plan, seen);
    case categoricalCodesOption:
      options.plan.categoryCodes = true;
      // Written out as std::string() because a plain {} would make the optional empty. takeOption
      // would then go on to its switch and report the option as unknown.
      return std::string();
    case categoryMapOption:
      options.categoryMap = optarg;
      // An empty name must be refused here: problemOfCategories reads an empty categoryMap as an
      // option not given and would tell the user something else.
      if (options.categoryMap.empty()) return std::string("--category-map needs a file name");
      return std::string();
    case fixedMapsOption:
      options.fixedMaps = true;
      return std::string();
    case featureMapOption:
      options.featureMap = optarg;
      if (options.featureMap.empty()) return std::string("--feature-map needs a file name");
      return std::string();
    default:
      return std::nullopt;
  }
}

// The problem of the category options together, or empty.
std::string problemOfCategories(const commandOptions& options) {
  const conversionPlan& plan = options.plan;
  // Without categorical columns the two options that serve them are refused. With them, a map is
  // required first, and only then is the form of the output looked at.
  if (plan.categorical.empty()) {
    if (plan.categoryCodes) return "--categorical-codes needs --categorical COLUMNS";
    if (!options.categoryMap.empty()) return "--category-map needs --categorical COLUMNS";
  } else if (options.categoryMap.empty()) {
    return "--categorical needs --category-map FILE, which keeps the number of each value "
           "so that another file gets the same ones";
  } else if (!plan.categoryCodes && !plan.sparse && !options.fixedMaps) {
    return "--categorical writes an attribute for each value, which needs --sparse or "
           "--fixed-maps: rows written early would lack the values seen later (or give "
           "--categorical-codes for one attribute a column)";
  }
  // Stands outside the chain above because --fixed-maps also goes with a label map, in a run that
  // has no categorical columns at all.
  if (options.fixedMaps && options.labelMap.empty() && options.categoryMap.empty())
    return "--fixed-maps needs --label-map or --category-map";
  return {};
}

// Sets the table option without a value that option names; false when it
// names none.
bool takeTableSwitch(int option, conversionPlan& plan) {
  // These options take no value and cannot fail on their own, so a bool is enough. Clashes between
  // them, such as --header with --no-header, are left to problemOfWhole.
  switch (option) {
    case headerOption:
      plan.header = true;
      return true;
    case decimalCommaOption:
      plan.decimalComma = true;
      return true;
    case 's':
      plan.sparse = true;
      return true;
    case 'x':
      plan.exact = true;
      return true;
    case zeroBasedOption:
      plan.zeroBased = true;
      return true;
    case rowsByCountOption:
      plan.rowsByCount = true;
      return true;
    case noCheckOption:
      // The one switch here that turns a field off instead of on.
      plan.check = false;
      return true;
    case noHeaderOption:
      plan.noHeader = true;
      return true;
    default:
      return false;
  }
}

// The problem of an option that getopt_long did not take ('?'); last is
// the argument it came in.
std::string unknownOptionProblem(const char* last) {
  // getopt_long leaves optopt at 0 for a long option it does not know and for a shortened one that
  // fits several names. Both come back as '?', so the loop below finds out which it was.
  if (optopt == 0) {
    const std::string typed = typedOption(last, optopt);
    std::string matches;
    for (const struct option& known : longOptions) {
      // The name test passes over the table's closing entry. The size test keeps substr(2) within
      // the text and stops a bare "--", as "--=5" gives, from matching every name.
      if (known.name != nullptr && typed.size() > 2 &&
          std::string_view(known.name).starts_with(std::string_view(typed).substr(2))) {
        matches += std::string(matches.empty() ? "" : ", ") + "--" + known.name;
      }
    }
    // A comma appears only between two names, so it tells that at least two fit. "--no" gives
    // "--no-check, --no-header" and is reported as ambiguous.
    if (matches.find(',') != std::string::npos) {
      return "option '" + escapedText(typed) + "' is ambiguous: " + matches;
    }
    return "unknown option '" + escapedText(typed) + "'";
  }
  if (last != nullptr && std::string_view(last).starts_with("--")) {
    return "option '" + escapedText(typedOption(last, optopt)) + "' takes no value";
  }
  // The null argument forces the letter form. Of "-zqy" only y is unknown, so the message names -y
  // and not the whole argument.
  return "unknown option '" + escapedText(typedOption(nullptr, optopt)) + "'";
}

// Takes one option that getopt_long returned, but --help and --version,
// with its value in optarg. Returns the problem with it, or empty.
std::string takeOption(int option, const char* last, commandOptions& options, optionsSeen& seen) {
  conversionPlan& plan = options.plan;
  // Must come before takeTableSwitch, which sees only the plan and ends this function for
  // --header. Without it, problemOfWhole could not refuse --header together with --columns.
  if (option == headerOption) seen.header = true;
  if (takeTableSwitch(option, plan)) return {};
  // Only nullopt goes on to the switch; an empty string converts to true in the optional and ends
  // the function here as no problem.
  if (std::optional<std::string> problem = takeCategoryOption(option, options, seen))
    return *problem;
  switch (option) {
    case 'i':
      options.input = optarg;
      seen.input = true;
      return {};
    case 'o':
      options.output = optarg;
      seen.output = true;
      return {};
    case 'n':
      return takeAttributeCount(optarg, plan);
    case 'd':
      // Set before the text is checked, which does no harm: a refused delimiter ends the reading
      // of options at once.
      seen.delimiter = true;
      return takeDelimiter(optarg, plan);
    case 'z':
      plan.zeroLabel = true;
      return {};
    case 'q':
      options.quiet = true;
      return {};
    case 'b':
      options.buffered = true;
      return {};
    case 'u':
      // Shares its field with -b, so the last one given counts.
      options.buffered = false;
      return {};
    case 'j':
      return takeJobs(optarg, options);
    case 'l':
      return takeLabelColumn(optarg, plan, seen);
    case ignoreOption:
      return takeIgnoredColumns(optarg, plan, seen);
    case missingOption:
      // The two words are compared exactly, letter case included, and skipMissing is set only
      // after the check, so it never follows from a mistyped word.
      if (std::string_view(optarg) != "stop" && std::string_view(optarg) != "skip") {
        return "--missing must be stop or skip, not '" + escapedText(optarg) + "'";
      }
      plan.skipMissing = std::string_view(optarg) == "skip";
      return {};
    case skipOption:
      return takeSkippedLines(optarg, plan);
    case commentOption:
      return takeComment(optarg, plan);
    case missingWordsOption:
      return takeMissingWords(optarg, plan);
    case thousandsOption:
      return takeThousands(optarg, plan);
    case qidOption:
      return takeSideColumn("--qid", optarg, plan.qidColumn, seen);
    case weightOption:
      return takeSideColumn("--weight", optarg, plan.weightColumn, seen);
    case weightFileOption:
      options.weightFile = optarg;
      // An empty name would look like an option not given to problemOfSideColumns, so it is
      // refused while the two can still be told apart.
      if (options.weightFile.empty()) return "--weight-file needs a file name";
      return {};
    case labelMapOption:
      options.labelMap = optarg;
      // The same holds here: an empty labelMap means no label map in the checks that follow.
      if (options.labelMap.empty()) return "--label-map needs a file name";
      return {};
    case columnsOption:
      return takeColumns(optarg, plan, seen);
    case firstLineOption:
      return takeFirstLineNumber(optarg, plan);
    // Comes from the leading ':' in shortOptions. There is no value to read in this case, so only
    // optopt and the argument go into the message.
    case ':':
      return "option '" + escapedText(typedOption(last, optopt)) + "' needs a value";
    // An option listed in longOptions or shortOptions but handled by neither this switch nor the
    // two functions above ends up here too and is called unknown, so a new one needs its case as
    // well as its entry.
    default:  // '?'
      return unknownOptionProblem(last);
  }
}

// The problem of the options as a whole, once each was taken, or empty.
std::string problemOfWhole(const commandOptions& options, const optionsSeen& seen) {
  // Returns the first problem only, so the order of the tests decides what the user reads: the
  // three required options come before any clash between others.
  if (!seen.input) return "no input file given (-i FILE, or -i - for standard input)";
  if (!seen.output) return "no output file given (-o FILE, or -o - for standard output)";
  if (!seen.delimiter) return "no delimiter given (-d s, -d t, -d c, -d ';', ...)";
  const conversionPlan& plan = options.plan;
  // Tests seen.header and not plan.header, which --columns sets itself; the plan's field would
  // refuse each use of --columns.
  if (seen.columns && seen.header)
    return "--columns stands for the header line: give it without --header";
  // Must come before the general test of --header against --no-header below. That one would fire
  // as well, with a message about a --header the user never typed.
  if (seen.columns && plan.noHeader) return "--columns and --no-header cannot be used together";
  // A first line of 1 changes no numbers, so it passes whatever the plan is. A label map also
  // lifts the refusal.
  if (plan.firstLineNumber != 1 && options.labelMap.empty() && isCountedRowsPlan(plan)) {
    return "--first-line cannot be used with --rows-by-count and -n alone: that conversion "
           "counts rows, not lines";
  }
  // --columns meets this need too, because takeColumns sets plan.header.
  if (!seen.namedColumn.empty() && !plan.header) {
    return seen.namedColumn + " names a column, which needs --header (or give its number)";
  }
  // The separator is tested first because takeDelimiter stores ',' for white space as well: "-d s
  // --decimal-comma" must pass.
  if (plan.decimalComma && plan.separator == fieldSeparator::character && plan.delimiter == ',') {
    return "--decimal-comma cannot be used with a comma delimiter";
  }
  if (plan.header && plan.noHeader) return "--header and --no-header cannot be used together";
  if (labelIgnoredToo(plan)) {
    return "--label " + escapedText(plan.labelColumn.name.empty()
                                        ? std::to_string(plan.labelColumn.number)
                                        : plan.labelColumn.name) +
           " is left out by --ignore too: a label column cannot be left out";
  }
  if (std::string problem = problemOfSideColumns(options); !problem.empty()) return problem;
  // A comment of 0 means that none was given. Fields separated by white space need no test, since
  // takeComment refuses blanks already.
  if (plan.comment != 0 && plan.separator == fieldSeparator::character &&
      plan.comment == plan.delimiter) {
    return "--comment cannot be the delimiter";
  }
  if (plan.thousands != '\0') {
    // White space clashes only with the blank mark, any other separator only with its own
    // character: "-d ';' --thousands ," passes this test, while "-d , --thousands ," does not.
    const bool blankDelimited = plan.separator == fieldSeparator::whiteSpace;
    if (blankDelimited ? plan.thousands == ' ' : plan.thousands == plan.delimiter)
      return "--thousands cannot be the delimiter";
    // The mark between groups must differ from the decimal mark in force. "--thousands ." alone
    // meets the decimal point and is refused; with --decimal-comma the mark is ',' and 1.234,5 can
    // be read as 1234.5.
    if (plan.thousands == (plan.decimalComma ? ',' : '.')) {
      return plan.decimalComma ? "--thousands cannot be the decimal comma"
                               : "--thousands . needs --decimal-comma: the point is the decimal "
                                 "mark without it";
    }
  }
  // Comes last, so a category problem is reported only when the rest of the command line fits
  // together.
  return problemOfCategories(options);
}

}  // namespace

// Takes the options one by one, then checks them against each other. takeOption judges a single
// value and fills in the plan, noting in seen what the plan cannot show; problemOfWhole then
// compares them, which has to wait for the end because options may come in any order. The first
// problem ends the reading and comes back as action usageError with its text, so the caller must
// look at action before it uses the plan.
commandOptions readOptions(int argc, char* argv[]) {
  commandOptions options;
  optionsSeen seen;
  // "/?" alone asks for the help, as Windows commands take it. The command
  // takes no operands, so on any system it cannot have meant a file.
  if (argc == 2 && std::string_view(argv[1]) == "/?") {
    options.action = commandAction::showHelp;
    return options;
  }
  // opterr, optind, optarg and optopt are globals of the C library. optind is not set back here,
  // so a second call in the same process would go on from where the first ended.
  opterr = 0;
  for (;;) {
    // The last argument is null because the returned code already tells which option came; its
    // place in longOptions is not needed.
    const int option = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (option == -1) break;
    // Acts at once, before the required options are checked, so "delim2svm --help" works on its
    // own. What stands after it is not looked at, but a problem before it is reported instead:
    // "--jobs=0 --help" is a usage error.
    if (option == 'h' || option == versionOption) {
      options.action = option == 'h' ? commandAction::showHelp : commandAction::showVersion;
      return options;
    }
    // After a long option, argv[optind - 1] is the argument it came in.
    const char* last = optind >= 1 && optind <= argc ? argv[optind - 1] : nullptr;
    std::string problem = takeOption(option, last, options, seen);
    if (!problem.empty()) return usageError(std::move(problem));
  }
  // What getopt_long leaves from optind on is no option: a stray word, or anything after a lone
  // "--". Only the first such argument is named.
  if (optind < argc) {
    return usageError("unexpected argument '" + escapedText(argv[optind]) + "'");
  }
  // Needs the finished plan and seen, so it must stay after the loop.
  std::string problem = problemOfWhole(options, seen);
  if (!problem.empty()) return usageError(std::move(problem));
  return options;
}

// Written by hand beside longOptions: an option added there does not show here until a line is
// added, and a changed default or limit must be changed in this text too.
std::string usageText() {
  // The first run of literals is made a std::string so that + can join the number to it, as two
  // literals cannot be added. Taking the number from maxAttributeCount keeps the help in step with
  // takeAttributeCount. The next literal goes on within the same line of output.
  return std::string(
             "Usage: delim2svm -i FILE -o FILE -d DELIMITER [OPTION]...\n"
             "   or: delim2svm            (no arguments: a dialogue asks for each choice)\n"
             "Rewrite a delimited table into SVMlight rows, one line of the input a row:\n"
             "the class label, then 1:v1 2:v2 ... N:vN.\n"
             "\n"
             "  -i, --input FILE          the table to read; - reads standard input\n"
             "  -o, --output FILE         the file to write, created or emptied;\n"
             "                            - writes standard output\n"
             "  -d, --delimiter D         tab (a tab-separated file), c or ',', ';', '|':\n"
             "                            one field between two delimiters, copied as\n"
             "                            text; s or t: values separated by any run of\n"
             "                            spaces and tabs, rewritten with six\n"
             "                            significant digits\n"
             "  -n, --attributes N        values in each row besides the class label,\n"
             "                            0 to ") +
         std::to_string(maxAttributeCount) +
         "; without it, the count of the\n"
         "                            first line (less the label and ignored columns)\n"
         "      --header              the first line names the columns: skip it\n"
         "  -l, --label COLUMN        the class label's column: first (the default),\n"
         "                            last, a number from 1 or, with --header, a name\n"
         "      --ignore COLUMNS      leave out these columns (numbers or names,\n"
         "                            separated by commas)\n"
         "      --missing=stop|skip   an empty field, NA, N/A, NaN, null or ? stops the\n"
         "                            run (stop, the default) or is left out (skip);\n"
         "                            with skip a row whose label is missing is left out\n"
         "      --missing-words LIST  the words read as missing instead (NULL,None,-);\n"
         "                            an empty field is always missing\n"
         "      --no-header           the first line is a row, even one that numbers\n"
         "                            the columns (0,1,2,3 ...)\n"
         "      --columns NAMES       the header line, given here for an input of rows\n"
         "                            only (a file cut into pieces): in the input's\n"
         "                            delimiter and quotes, read as --header reads it\n"
         "      --first-line N        the input's first line is line N of the whole\n"
         "                            file: messages name the file's lines\n"
         "      --skip N              leave out the first N lines; line numbers still\n"
         "                            count them\n"
         "      --comment CHAR        leave out lines that start with CHAR, such as #\n"
         "      --decimal-comma       read 1,5 as 1.5 (not with a comma delimiter)\n"
         "      --thousands C         drop C (. , ' or ' ' for any blank) between\n"
         "                            groups of three digits: 1.234,5 with\n"
         "                            --decimal-comma --thousands .\n"
         "  -s, --sparse              leave out attributes whose value is zero\n"
         "  -x, --exact               with -d s or t, copy each number as written\n"
         "      --zero-based          number the attributes from 0\n"
         "      --label-map FILE      labels are class names: number them 1, 2, 3 ...\n"
         "                            in FILE (NUMBER<tab>NAME lines, kept and extended)\n"
         "      --qid COLUMN          write the column's value, a whole number, as\n"
         "                            qid:N after the label (rows of a query together)\n"
         "      --weight COLUMN       write the column's values, numbers from 0 up, to\n"
         "      --weight-file FILE    FILE, one line for each row written\n"
         "      --categorical COLUMNS these columns hold categories: an attribute for\n"
         "                            each value (one-hot, after the numeric ones);\n"
         "                            needs --category-map and -s or --fixed-maps\n"
         "      --categorical-codes   a categorical column is one attribute holding\n"
         "                            its value's code (1, 2, 3 ... in the column)\n"
         "      --category-map FILE   the numbers of the categories, kept in FILE\n"
         "                            (NUMBER<tab>COLUMN<tab>VALUE lines) as labels are\n"
         "      --fixed-maps          the maps are only read: a class name or value\n"
         "                            they lack stops the run (a test file)\n"
         "      --feature-map FILE    write INDEX<tab>NAME<tab>q|i|int for each\n"
         "                            attribute, as boosting tools read feature names\n"
         "  -z, --zero-to-minus-one   write a class label of 0 as -1\n"
         "      --no-check            copy values that are not numbers as text\n"
         "      --rows-by-count       cut rows by counting values, across lines\n"
         "  -q, --quiet               no progress line, even on a terminal\n"
         "  -b, --buffered            write the rows in blocks of 64 KiB or more (the\n"
         "                            default): rows still go out before a wait for\n"
         "                            input, and on Ctrl-C or a terminate or hangup\n"
         "                            signal\n"
         "  -u, --row-at-once         write and flush each row on its own, not in\n"
         "                            blocks (of -b and -u the last given counts)\n"
         "  -j, --jobs N              convert on N threads (default: as many as the\n"
         "                            processors the program may use); the rows are\n"
         "                            those of one thread; --rows-by-count uses one\n"
         "  -h, --help                show this help and exit\n"
         "      --version             show the version and exit\n"
         "\n"
         "Every line must hold the same number of values; blank lines are skipped.\n"
         "A field may be in double quotes. A value that is not a number, a missing\n"
         "value or a line of another count stops the run with its line number. On a\n"
         "terminal a progress line on standard error shows the rows converted so far.\n"
         "A note on standard error tells of rows left out and of an input of no rows.\n"
         "Numbers that SVM readers refuse (inf, 1e400, 1e-310) stop the run too, as\n"
         "do lines that end in CR alone and UTF-16 input.\n"
         "\n"
         "Input compressed with gzip or zstd is read as it is, whatever its name\n"
         "(bzip2, xz and others stop with the pipe to use). An output named .gz or\n"
         ".zst is written compressed, in blocks flushed at each wait for input.\n"
         "\n"
         "Examples:\n"
         "  delim2svm -i iris.csv -o iris.svm -d , --header --label last \\\n"
         "            --label-map classes.tsv\n"
         "  zcat wine.csv.gz | delim2svm -i - -o - -d c -z | gzip > wine.svm.gz\n"
         "\n"
         "Exit status:\n"
         "   0  the whole input was converted\n"
         "   1  the conversion stopped early, or a file could not be opened, read\n"
         "      or written; the reason is on standard error\n"
         "  64  the command line could not be used\n"
         "\n"
         "See delim2svm(1) for tables, the row format and the number text.\n";
}

// In the form of the GNU coding standards: the name and version, the
// copyright, the licence and that there is no warranty.
std::string versionText() {
  // The compiler joins neighbouring literals, so both macros must be defined as quoted strings; a
  // bare value such as 1.2 would not compile here.
  return "delim2svm " DELIM2SVM_VERSION "\n"
         DELIM2SVM_COPYRIGHT "\n"
         "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
