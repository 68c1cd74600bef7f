// The four questions after file selection, one function each. Only the
// count and the delimiter are asked again after an answer they cannot take.

#include <iostream>
#include <limits>
#include <optional>

#include "dialogue.h"

namespace {

void discardLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace

std::int32_t askAttributeCount(answerInput& input) {
  std::int32_t size = 1;
  for (;;) {
    std::istream& in = answerStream(
        input, "How many attributes (exlcuding the classifier) are in the input file? ");
    // Set again each round: a read that meets the end of the input at once leaves size alone, so
    // after a refused -5 the result is 1, not -5.
    size = 1;
    in >> size;
    if (in && size >= 0 && size <= maxAttributeCount) return size;
    if (!in) {
      // Nothing more can come from this stream, and asking again would never end.
      if (in.eof() || in.bad()) return size;
      in.clear();
    }
    // Without this, "abc" would fail again on the same letters; the stream must be cleared first,
    // as ignore does nothing on a failed one.
    discardLine(in);
    std::cout << "Please enter a whole number from 0 to " << maxAttributeCount << "." << std::endl;
  }
}

bool askZeroConversion(answerInput& input) {
  std::istream& in =
      answerStream(input, "Would you like to convert the 0 classifications to -1? (y/n): ");
  char answer = 'n';
  in >> answer;
  return in && (answer == 'y' || answer == 'Y');
}

delimiterKind askDelimiter(answerInput& input) {
  char type = '\0';
  for (;;) {
    std::cout << std::endl
              << "How is the current input file delimited: " << std::endl
              << "s: Space or Tab delimited" << std::endl
              << "c: Comma delimited" << std::endl;
    // A failed read takes the default instead of asking forever.
    if (!(answerStream(input, "") >> type)) return delimiterKind::spaceOrTab;
    if (const std::optional<delimiterKind> delimiter = delimiterOfLetter(type)) return *delimiter;
    std::cout << "Incorrect entry, please choose s, t or c" << std::endl;
  }
}

char askVerify(answerInput& input) {
  std::istream& in = answerStream(input, "Do you want to verify your selections? (y/n)");
  char verify = '\0';
  in >> verify;
  // Still '\0' when no character could be read.
  return verify;
}
