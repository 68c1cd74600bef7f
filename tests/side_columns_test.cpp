// The query id and weight columns (--qid, --weight) through the table
// conversion: each case at every input block size, through uneven reads and
// on three threads in blocks of a line or two, which must give the same
// rows and the same stop. A row's weight comes at its end, behind
// weightMark: the command's writer takes it off (weight_file_test.cpp).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_check.h"
#include "table.h"

namespace {

using namespace std::string_literals;

// Runs formatTable on small tables held in strings and compares the whole output, the kind of stop
// and the message with literal expectations. delimited and with build the choices, a sideCase
// pairs them with input and expected result, and expectSideCases puts each case through convertIn
// for every combination it tries. Two tests call convertIn themselves: one must reset a map of
// class names before each run, the other builds lines too long for a literal. Runs otherwise share
// nothing, since convertIn works on its own copy of the choices.
tableChoices delimited(char delimiter, const char* qid, const char* weight) {
  tableChoices choices;
  choices.separator = fieldSeparator::character;
  choices.delimiter = delimiter;
  // The first character decides: "2" gives number 2 and leaves the name as it was, "query" gives a
  // name. A column whose name begins with a digit can't be given by name through this helper.
  const auto column = [](const char* given) {
    columnName name;
    if (given[0] >= '0' && given[0] <= '9') {
      name.number = std::stoll(given);
    } else {
      name.name = given;
    }
    return name;
  };
  // A null pointer leaves the choice unset, as if the option had not been given.
  if (qid != nullptr) choices.qidColumn = column(qid);
  if (weight != nullptr) choices.weightColumn = column(weight);
  return choices;
}

// Takes the choices by value and returns the changed copy, so that a case can be written as one
// expression inside an initializer list. Change is called once, with a reference to that copy.
template <typename Change>
tableChoices with(tableChoices choices, Change change) {
  change(choices);
  return choices;
}

// Filled as an aggregate, so the order of the fields matters. ends comes last and has a default,
// which lets most cases leave it out; it counts only when stop is not empty, as an empty stop
// expects a complete run.
struct sideCase {
  const char* name;
  std::string input;
  tableChoices choices;
  std::string rows;  // each weight behind a NUL before its line end
  std::string stop;  // or the note of a run that completes, with ends
  conversionStop ends = conversionStop::badInput;
};

// Returns the output and hands the stop and its message back through result, which is overwritten
// whole. A blockSize of 0 stands for inputBlockSize.
std::string convertIn(std::string_view input, const tableChoices& choices, std::size_t blockSize,
                      bool uneven, int jobs, conversionResult& result) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  tableChoices run = choices;
  run.jobs = jobs;
  // Small enough to cut even these short inputs into several blocks: "3,10,0.5,1.5,2" with its
  // line end is 15 characters long.
  run.jobBlockSize = 16;
  result = formatTable(uneven ? unevenReader(input, unevenReads) : readerOfStream(in), out, run,
                       {}, blockSize == 0 ? inputBlockSize : blockSize);
  return out.str();
}

// The output is compared even when a run stops, so a row missing before the stop fails the case
// just as an extra one after it does.
void expectSideCases(const std::vector<sideCase>& cases) {
  for (const sideCase& c : cases) {
    for (const std::size_t blockSize : blockSizes) {
      for (const bool uneven : {false, true}) {
        // Uneven reads are tried at the default block size alone, so they run only if blockSizes
        // holds a 0.
        if (uneven && blockSize != 0) continue;
        for (const int jobs : {1, 3}) {
          SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(blockSize) +
                       (uneven ? ", uneven reads" : "") + ", -j " + std::to_string(jobs));
          conversionResult result;
          EXPECT_EQ(convertIn(c.input, c.choices, blockSize, uneven, jobs, result), c.rows);
          // The message is compared in full as well, so a complete run with an empty stop must
          // also leave detail empty.
          EXPECT_EQ(result.stop, c.stop.empty() ? conversionStop::complete : c.ends);
          EXPECT_EQ(result.detail, c.stop);
        }
      }
    }
  }
}

// The expected rows need the s suffix: without it the string would end at the first NUL and lose
// the weight. The literal is split after "\0" because a digit next to it would join the escape:
// "\02" is one byte, not a NUL and a 2.
TEST(SideColumns, QueryIdsAndWeights) {
  const std::string ranking = "rel,query,w,f1,f2\n3,10,0.5,1.5,2\n2,10,1,0,3\n0,11,2.5,4,0\n";
  expectSideCases({
      {"named, with a header", ranking,
       with(delimited(',', "query", "w"), [](tableChoices& c) { c.header = true; }),
       "3 qid:10 1:1.5 2:2\0" "0.5\n2 qid:10 1:0 2:3\0" "1\n0 qid:11 1:4 2:0\0" "2.5\n"s, ""},
      {"numbered, sparse and from 0", ranking,
       with(delimited(',', "2", "3"),
            [](tableChoices& c) {
              // The second row, 2,10,1,0,3, shows both choices: f1 is 0 and is left out, and f2
              // keeps its place as index 1, giving "1:3".
              c.header = true;
              c.sparse = true;
              c.zeroBased = true;
            }),
       "3 qid:10 0:1.5 1:2\0" "0.5\n2 qid:10 1:3\0" "1\n0 qid:11 0:4\0" "2.5\n"s, ""},
      {"the query id alone", "1;7;0.25\n0;7;0.75\n", delimited(';', "2", nullptr),
       "1 qid:7 1:0.25\n0 qid:7 1:0.75\n", ""},
      {"the weight alone, no header", "1\t2\t0.25\n0\t0\t0.75\n", delimited('\t', nullptr, "2"),
       "1 1:0.25\0" "2\n0 1:0.75\0" "0\n"s, ""},
      // The label is the first column left out by neither.
      {"the query id first", "5,1,2.5\n5,0,-1\n", delimited(',', "1", nullptr),
       "1 qid:5 1:2.5\n0 qid:5 1:-1\n", ""},
      {"'|', the label named, an ignored column", "id|rel|q|w|x\n7|1|3|0.5|2\n8|0|3|1|4\n",
       with(delimited('|', "q", "w"),
            [](tableChoices& c) {
              // With id ignored and rel, q and w taken, x is the one attribute left and gets index
              // 1. In {0, "rel"} the 0 means that the column goes by its name.
              c.header = true;
              c.label = labelPlace::named;
              c.labelColumn = {0, "rel"};
              c.ignored = {{0, "id"}};
            }),
       "1 qid:3 1:2\0" "0.5\n0 qid:3 1:4\0" "1\n"s, ""},
      {"the label numbered after them", "3,0.5,1,2\n4,1,0,5\n",
       with(delimited(',', "1", "2"),
            [](tableChoices& c) {
              // Here the column goes by number and the name stays empty. Column 3 is the label, so
              // column 4 becomes attribute 1.
              c.label = labelPlace::named;
              c.labelColumn = {3, ""};
            }),
       "1 qid:3 1:2\0" "0.5\n0 qid:4 1:5\0" "1\n"s, ""},
      {"the label last", "10,0.5,7,1\n11,2,8,0\n",
       with(delimited(',', "1", "2"), [](tableChoices& c) { c.label = labelPlace::last; }),
       "1 qid:10 1:7\0" "0.5\n0 qid:11 1:8\0" "2\n"s, ""},
      // -n counts neither column, as it counts no ignored one.
      {"-n leaves them out", "1,4,0.5,9,8\n", 
       with(delimited(',', "2", "3"), [](tableChoices& c) { c.attributes = 2; }),
       "1 qid:4 1:9 2:8\0" "0.5\n"s, ""},
      {"a line of another count", "1,4,0.5,9,7\n1,4,0.5,9\n",
       with(delimited(',', "2", "3"), [](tableChoices& c) { c.ignored = {{4, ""}}; }),
       "1 qid:4 1:7\0" "0.5\n"s,
       "line 2 has 4 values; expected 5 (a label, 1 attribute, 1 ignored column, a query id and "
       "a weight)\nthe count comes from the first line; a field that holds the delimiter "
       "must be in double quotes"},
      {"-n counts them not", "1,4,0.5,9,8\n",
       with(delimited(',', "2", "3"), [](tableChoices& c) { c.attributes = 4; }), "",
       "line 1 has 5 values; expected 7 (a label, 4 attributes, a query id and a weight)\n"
       "leave -n out to take the count from the first line"},
      // Digits alone, leading zeros dropped; up to 2^63 - 1.
      {"query ids as numbers", "1,007,1\n1,9223372036854775807,1\n1,0,1\n",
       delimited(',', "2", nullptr),
       "1 qid:7 1:1\n1 qid:9223372036854775807 1:1\n1 qid:0 1:1\n", ""},
      {"white space, numbers rewritten but the weight", "1  3 2.50  4.000\n0 3 1e1 5\n",
       with(delimited(' ', "2", "3"),
            [](tableChoices& c) { c.separator = fieldSeparator::whiteSpace; }),
       "1 qid:3 1:4\0" "2.50\n0 qid:3 1:5\0" "1e1\n"s, ""},
      {"the decimal comma in a weight", "1;2;0,5;1,25\n",
       with(delimited(';', "2", "3"), [](tableChoices& c) { c.decimalComma = true; }),
       "1 qid:2 1:1.25\0" "0.5\n"s, ""},
      {"quoted", "1,\"12\",\"0.5\",3\n", delimited(',', "2", "3"),
       "1 qid:12 1:3\0" "0.5\n"s, ""},
      // A row left out for its missing label has no weight either.
      {"a row left out", "1,1,0.5,2\nNA,1,0.7,3\n0,2,0.9,4\n",
       with(delimited(',', "2", "3"), [](tableChoices& c) { c.skipMissing = true; }),
       "1 qid:1 1:2\0" "0.5\n0 qid:2 1:4\0" "0.9\n"s,
       "1 row left out, the label missing (--missing=skip): line 2", conversionStop::complete},
      {"rows by count", "1,1,0.5\n2\n0,2,0.25,3\n",
       with(delimited(',', "2", "3"),
            [](tableChoices& c) {
              // One attribute makes a row of four values, with the label, the query id and the
              // weight. The first row therefore runs over the line end, 1,1,0.5 and then 2, and
              // the next begins at 0.
              c.rowsByCount = true;
              c.attributes = 1;
            }),
       "1 qid:1 1:2\0" "0.5\n0 qid:2 1:3\0" "0.25\n"s, ""},
  });
}

TEST(SideColumns, ClassNamesWithQueryIds) {
  std::map<std::string, int> numbers;
  tableChoices choices = delimited(',', "2", "3");
  // Numbers the names in the order they are first asked for: good 1, bad 2, fair 3. The map is
  // held by reference and has no lock, so the expected rows depend on calls that come one at a
  // time and in input order, with three jobs too.
  choices.nameLabel = [&numbers](std::string_view name, std::string& number, std::string&) {
    // emplace leaves a known name's number alone. The size is read before the insertion, so the
    // first name gets 0 + 1.
    const auto [place, added] =
        numbers.emplace(std::string(name), static_cast<int>(numbers.size()) + 1);
    number = std::to_string(place->second);
    return true;
  };
  const std::string input = "good,1,0.5,3\nbad,1,1,4\ngood,2,2,5\nfair,2,0,6\n";
  for (const std::size_t blockSize : blockSizes) {
    for (const int jobs : {1, 3}) {
      SCOPED_TRACE("block size " + std::to_string(blockSize) + ", -j " + std::to_string(jobs));
      // Without this, later runs would find every name numbered already and would pass even if
      // they asked for the names in the wrong order.
      numbers.clear();
      conversionResult result;
      EXPECT_EQ(convertIn(input, choices, blockSize, false, jobs, result),
                "1 qid:1 1:3\0" "0.5\n2 qid:1 1:4\0" "1\n1 qid:2 1:5\0" "2\n3 qid:2 1:6\0" "0\n"s);
      EXPECT_EQ(result.stop, conversionStop::complete);
    }
  }
}

// What stops: a query id that is no whole number from 0 to 2^63 - 1, a
// weight that is missing, negative or no number, and columns that cannot
// be these; the rows before the line are written, weights and all.
TEST(SideColumns, ValuesAndColumnsThatStop) {
  const std::string hint = "\ngive --ignore 2 in place of --qid to convert without query ids";
  // Puts the value into the second line, so that the first row, weight included, must still come
  // out. The value serves as the case's name too.
  const auto qidStop = [&hint](const char* value) {
    return sideCase{value, "1,1,0.5,2\n1," + std::string(value) + ",0.5,2\n",
                    delimited(',', "2", "3"), "1 qid:1 1:2\0" "0.5\n"s,
                    "line 2, column 2: \"" + std::string(value) +
                        "\" is not a query id (--qid), a whole number from 0 to "
                        "9223372036854775807" + hint};
  };
  // The message is passed in whole because its wording depends on what is wrong with the weight;
  // the hint about query ids does not belong to it.
  const auto weightStop = [](const char* value, const std::string& stop) {
    return sideCase{value, "1,1,0.5,2\n1,1," + std::string(value) + ",2\n",
                    delimited(',', "2", "3"), "1 qid:1 1:2\0" "0.5\n"s, stop};
  };
  expectSideCases({
      qidStop("1.5"),
      qidStop("-1"),
      qidStop("+1"),
      qidStop("x"),
      qidStop("9223372036854775808"),
      {"a missing query id", "1,1,0.5,2\n1,NA,0.5,2\n",
       with(delimited(',', "2", "3"), [](tableChoices& c) { c.skipMissing = true; }),
       "1 qid:1 1:2\0" "0.5\n"s,
       "line 2, column 2: the query id is missing; every row needs its query id (--qid)" + hint},
      weightStop("-0.5", "line 2, column 3: \"-0.5\" is negative; a weight (--weight) is a "
                         "number from 0 up"),
      weightStop("abc", "line 2, column 3: \"abc\" is not a weight (--weight), a number from 0 up"),
      weightStop("", "line 2, column 3: the weight is missing; every row needs its weight "
                     "(--weight)"),
      weightStop("1e400", "line 2, column 3: \"1e400\" is too large for SVM readers, which refuse "
                          "a number beyond the largest double, 1.7976931348623157e308"),
      {"a negative zero weight", "1,1,-0,2\n", delimited(',', "2", "3"),
       "1 qid:1 1:2\0" "-0\n"s, ""},
      {"the same column", "1,1,2\n", delimited(',', "2", "2"), "",
       "line 1: --qid and --weight both name column 2\na column holds either the query ids or the "
       "weights: give one of them another column"},
      {"an ignored column", "1,1,2\n",
       with(delimited(',', "2", nullptr), [](tableChoices& c) { c.ignored = {{2, ""}}; }), "",
       "line 1: column 2 (--qid 2) is left out by --ignore too\ntake it out of --ignore, or give "
       "--qid another column"},
      {"a categorical column by its name", "l,q,w\n1,1,2\n",
       with(delimited(',', "q", nullptr), [](tableChoices& c) {
         // The query id column is given by name and the categorical one by number, so the clash
         // shows only once the header has placed "q" at column 2.
         c.header = true;
         c.categorical = {{2, ""}};
         c.categoryCodes = true;
       }),
       "", "line 1: column 2 holds the query ids (--qid) and --categorical names it too\ngive "
           "--categorical another column"},
      {"the label's column", "1,1,2\n",
       with(delimited(',', nullptr, "3"), [](tableChoices& c) { c.label = labelPlace::last; }),
       "", "line 1: the label's column 3 (--label last) is the --weight column too\ngive another "
           "--label or --weight"},
      {"no such column", "1,1,2\n", delimited(',', "4", nullptr), "",
       "line 1 has 3 columns; --qid 4 names none"},
      {"no such name", "a,b,c\n1,1,2\n",
       with(delimited(',', nullptr, "w"), [](tableChoices& c) { c.header = true; }), "",
       "line 1 names no column \"w\" (--weight)"},
  });
}

// A line far longer than the quick ways take whole goes the field-at-a-time
// way, and gives the rows that short lines give.
TEST(SideColumns, LongLines) {
  // Built in streams: GCC 12 warns of a bound that is not there in the
  // appends of a loop (-Wstringop-overflow).
  std::ostringstream line;
  std::ostringstream row;
  line << "1,42,0.5";
  row << "1 qid:42";
  // Each attribute's value equals its index, so a field lost or shifted anywhere shows in the
  // output. The finished line is about 229,000 bytes long.
  for (int i = 1; i <= 40000; ++i) {
    line << ',' << i;
    row << ' ' << i << ':' << i;
  }
  line << '\n';
  // The NUL is streamed as a single char; at the start of a string literal it would end the text
  // and write nothing.
  row << '\0' << "0.5\n";
  // The line comes twice, so the second row also shows that nothing is left over from the first.
  const std::string input = line.str() + line.str();
  const std::string rows = row.str() + row.str();
  for (const int jobs : {1, 3}) {
    conversionResult result;
    EXPECT_EQ(convertIn(input, delimited(',', "2", "3"), 0, false, jobs, result), rows);
    EXPECT_EQ(result.stop, conversionStop::complete);
  }
}

}  // namespace
