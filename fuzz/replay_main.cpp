// Runs a fuzz target without libFuzzer: every file named on the command line,
// and every file in a directory named there, goes once through
// LLVMFuzzerTestOneInput. This is how the checked-in corpora replay as plain
// tests in every build, and how one finding is replayed under a debugger:
//   build/fuzz/conversion_fuzz_replay fuzz/corpus/conversion_fuzz
//   build/fuzz/conversion_fuzz_replay crash-0123abcd
// A failed check aborts, so the exit status says whether all inputs passed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path named = argv[i];
    std::error_code error;
    if (std::filesystem::is_directory(named, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(named, error)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.push_back(named);
    }
    if (error) {
      std::cerr << "cannot list " << named << ": " << error.message() << '\n';
      return 1;
    }
  }
  if (inputs.empty()) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "replay")
              << " FILE-OR-DIRECTORY...  (no input files found)\n";
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());

  for (const auto& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof()) {
      std::cerr << "cannot read " << path << '\n';
      return 1;
    }
    // Named before it runs: a failed check aborts before anything else is said.
    std::cout << path.string() << " (" << bytes.size() << " bytes)" << std::endl;
    // A buffer of exactly the input's size, as libFuzzer passes it, so that
    // AddressSanitizer sees any read past the end.
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  std::cout << inputs.size() << " inputs passed" << std::endl;
  return 0;
}
