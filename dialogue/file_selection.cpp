#include <filesystem>
#include <iostream>
#include <system_error>

#include "dialogue.h"

namespace {

// One whole line of standard input, its line end dropped; a CR before it
// (a name typed on a CR LF console or piped from such a file) goes too.
std::string readName() {
  std::string name;
  std::getline(std::cin, name);
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

void tryAgain(const char* what, const std::string& name, const char* after = "") {
  std::cout << what << name << after << std::endl << "Please try again." << std::endl;
}

}  // namespace

std::string selectFiles(std::ifstream& inFile, std::ofstream& outFile, std::string& outfilename,
                        std::string& infilename) {
  std::string files;
  std::cout << "This program will take either space, tab or comma delimited" << std::endl
            << "files and put them into the required formatting for SVMlight." << std::endl
            << std::endl;
  for (;;) {
    std::cout << "Enter a file name for the new formatted text file: ";
    outfilename = readName();
    if (!std::cin) return files;
    // A name with a NUL byte would open the file named by its first part.
    if (outfilename.find('\0') == std::string::npos) {
      outFile.open(outfilename, std::ios::out | std::ios::trunc);
      if (!outFile.fail()) break;
    }
    outFile.clear();
    tryAgain("Unable to create file named ", outfilename);
  }
  files = "Output: " + outfilename;

  for (;;) {
    std::cout << "Enter the name of the input data file: ";
    infilename = readName();
    if (!std::cin) return files;
    if (infilename.find('\0') == std::string::npos) {
      inFile.open(infilename, std::ios::in);
    } else {
      inFile.setstate(std::ios::failbit);
    }
    files += "  Input: " + infilename;
    std::error_code error;
    if (!inFile.fail()) {
      // A directory opens but cannot be read; the output file must not be
      // read while it is being written.
      if (std::filesystem::is_directory(infilename, error)) {
        inFile.close();
        inFile.setstate(std::ios::failbit);
      } else if (std::filesystem::equivalent(infilename, outfilename, error)) {
        inFile.close();
        inFile.clear();
        tryAgain("File named ", infilename, " is the output file");
        continue;
      } else {
        return files;
      }
    }
    inFile.clear();
    tryAgain("Unable to open file named ", infilename);
  }
}
