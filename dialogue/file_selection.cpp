#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <system_error>

#include "dialogue.h"
#include "platform.h"

namespace {

// One line after `prompt`, its line end dropped; a CR before it (a name
// typed on a CR LF console or piped from such a file) goes too. No name
// longer than the system's path limit can be opened, so no more of one is
// kept: the rest of its line is read and dropped, and memory stays the same
// however long the line runs (even an endless one, such as /dev/zero gives).
// Such a name comes back cut to the limit, with tooLong set. A whole name is
// kept as the program keeps names (nameOfBytes: on Windows in UTF-8).
std::string readName(answerInput& input, const char* prompt, bool& tooLong) {
  const std::size_t limit = pathLimit();
  std::string name;
  // Room for the longest name, a CR after it, and one byte more to tell a
  // longer line.
  const bool lineGoesOn = readLine(input, prompt, limit + 2, name);
  if (!lineGoesOn) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    name = nameOfBytes(name);
  }
  tooLong = name.size() > limit;
  if (tooLong) name.resize(limit);
  return name;
}

// The name as messages and the record of names show it: a name cut to the
// path limit ends in "...".
std::string shownName(const std::string& name, bool tooLong) {
  return tooLong ? name + "..." : name;
}

void tryAgain(const char* what, const std::string& name, const char* after = "") {
  writeConsoleText(standardStream::output,
                   std::string(what) + name + after + "\nPlease try again.\n");
}

// Opens outFile on a name typed for the output; false, with outFile closed
// and in the good state, when it cannot be created. A name with a NUL byte
// would open the file named by its first part. An existing file keeps its
// contents until the conversion begins (append mode creates a missing file
// and never empties one), so a data file named here by mistake survives the
// dialogue.
bool openOutput(std::ofstream& outFile, const std::string& name, bool tooLong,
                fileIdentity& output) {
  if (tooLong || name.find('\0') != std::string::npos) return false;
  outFile.open(pathOfName(name), std::ios::out | std::ios::app);
  if (outFile.is_open()) {
    if (const auto identity = identityOfFile(name)) {
      output = *identity;
      return true;
    }
    outFile.close();
  }
  outFile.clear();
  return false;
}

// Why a name typed for the input was refused.
enum class inputRefusal {
  none,         // taken: inFile is open on it
  cannotOpen,   // no such file, no permission, a directory, a name too long
  isTheOutput,  // the output file, under this or any other name
};

// Opens inFile on a name typed for the input and says whether it was taken;
// when it was not, inFile is left empty. standardInput tells whether the
// file taken is what standard input reads.
inputRefusal openInput(std::optional<int>& inFile, const std::string& name, bool tooLong,
                       const fileIdentity& output, bool& standardInput) {
  if (tooLong || name.find('\0') != std::string::npos) return inputRefusal::cannotOpen;
  inFile = openInputFile(name);
  if (!inFile) return inputRefusal::cannotOpen;
  // A directory opens but cannot be read. The output file must not be read
  // while it is being written, whatever kind of file it is and however it
  // is named; a file whose identity cannot be learned might be it, so it is
  // refused too.
  std::error_code error;
  const auto identity = identityOfFile(name);
  inputRefusal refusal = inputRefusal::none;
  if (!identity || std::filesystem::is_directory(pathOfName(name), error)) {
    refusal = inputRefusal::cannotOpen;
  } else if (*identity == output) {
    refusal = inputRefusal::isTheOutput;
  }
  if (refusal != inputRefusal::none) {
    closeInputFile(*inFile);
    inFile.reset();
    return refusal;
  }
  // Standard input named as the input (/dev/stdin, or any name of the same
  // file): the answers were read from it through std::cin, which has already
  // taken more than the answers, so the rows begin with what std::cin holds.
  standardInput = identity == identityOfStandardInput();
  return inputRefusal::none;
}

// The record of names holds this many input names in full, then one entry
// for the names after them and the latest name: endless refused names (a
// file of them, or `yes` on a pipe) must not grow it.
constexpr std::uint64_t recordedInputNames = 100;

// The record of names as the summary shows it. kept holds the output name
// and the first recordedInputNames input entries, names counts every input
// name typed, and latest is the entry of the last one once there are more.
std::string recordOfNames(const std::string& kept, std::uint64_t names,
                          const std::string& latest) {
  if (names <= recordedInputNames) return kept;
  std::string record = kept;
  if (const std::uint64_t leftOut = names - recordedInputNames - 1; leftOut != 0) {
    record += "  Input: ... (" + std::to_string(leftOut) + " more)";
  }
  return record + latest;
}

}  // namespace

std::string selectFiles(answerInput& input, std::optional<int>& inFile, std::ofstream& outFile,
                        std::string& outfilename, std::string& infilename, fileIdentity& output,
                        bool& standardInput) {
  std::string files;
  bool tooLong = false;
  std::cout << "This program will take either space, tab or comma delimited" << std::endl
            << "files and put them into the required formatting for SVMlight." << std::endl
            << std::endl;
  for (;;) {
    outfilename = readName(input, "Enter a file name for the new formatted text file: ", tooLong);
    if (!std::cin) return files;
    if (openOutput(outFile, outfilename, tooLong, output)) break;
    tryAgain("Unable to create file named ", shownName(outfilename, tooLong));
  }
  files = "Output: " + outfilename;

  std::uint64_t inputNames = 0;
  std::string latest;
  for (;;) {
    infilename = readName(input, "Enter the name of the input data file: ", tooLong);
    if (!std::cin) return recordOfNames(files, inputNames, latest);
    const std::string entry = "  Input: " + shownName(infilename, tooLong);
    if (++inputNames <= recordedInputNames) {
      files += entry;
    } else {
      latest = entry;
    }
    switch (openInput(inFile, infilename, tooLong, output, standardInput)) {
      case inputRefusal::none:
        return recordOfNames(files, inputNames, latest);
      case inputRefusal::isTheOutput:
        tryAgain("File named ", infilename, " is the output file");
        break;
      case inputRefusal::cannotOpen:
        tryAgain("Unable to open file named ", shownName(infilename, tooLong));
        break;
    }
  }
}
