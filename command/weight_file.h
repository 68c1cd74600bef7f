// The weight file of --weight-file: one line for each row of the output,
// its weight, in the order of the rows. A row comes from the conversion
// with its weight at its end, behind weightMark (table.h); the rows go on
// to the output without it (weightSplitBuffer), and once the output took a
// row, its weight line is written (weightedRowsBuffer), so that the file
// has exactly as many lines as the output has whole rows after any stop:
// a value that stops the run, a failed write on either file (the output is
// cut back to its last whole row, the weight lines of a write go in whole
// or not at all, and a row whose weight could not be written counts as not
// written), a signal that ends the run, -j N.
//
// The file must be a regular file, and a run holds an exclusive lock on it
// (platform.h's shared files, as the label map's): a second run that names
// it while the first writes it is refused before its output is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>

#include "platform.h"

struct weightFile {
  std::string name;
  int file = -1;                         // the open file; -1 when none
  std::optional<fileIdentity> identity;  // the file opened, to empty it
  std::string lines;          // weight lines of rows not yet taken by the output, from linesStart
  std::size_t linesStart = 0;
  std::string weight;         // the weight of the row passing, while it passes
  bool inWeight = false;      // the bytes passing are a weight
  std::uint64_t rowsTaken = 0;  // row ends that the output took
  std::uint64_t rowsWeighed = 0;  // of them, those whose line is written
  bool guardsWrites = false;    // a signal gives a pending write of the output up (platform.h)
  int error = 0;                // the errno value of a failed write to the file
};

// Opens the weight file named name for writing, created when there is
// none, and locks it, but does not empty it yet: the checks that it is no
// other file of the run come first. Returns the problem, or empty.
std::string openWeightFile(weightFile& weights, const std::string& name);

// Empties the file, once the output is opened: it is overwritten as the
// output is. Returns the problem, or empty.
std::string emptyWeightFile(weightFile& weights);

// Unlocks and closes the file.
void closeWeightFile(weightFile& weights);

// The message of a failed write to the file.
std::string weightFileFailure(const weightFile& weights);

// The rows as the conversion writes them, weights and all: the rows go on
// to output without their weights, which are held in weights.lines. A
// std::streambuf subclass is the standard library's one way to learn of a
// stream's flush, which marks complete rows; it keeps no state of its own.
struct weightSplitBuffer : std::streambuf {
  weightSplitBuffer(std::streambuf* to, weightFile& held) : output(to), weights(held) {}
  std::streambuf* output;
  weightFile& weights;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;
};

// The output's own stream buffer, for the rows without their weights:
// each flush that the output took writes the weight lines of the rows
// passed, and fails when they could not be written.
struct weightedRowsBuffer : std::streambuf {
  weightedRowsBuffer(std::streambuf* to, weightFile& held) : output(to), weights(held) {}
  std::streambuf* output;
  weightFile& weights;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;
};
