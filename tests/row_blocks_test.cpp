// The buffered mode's blocks of rows (row_blocks.h), with a writer that
// records each block: every block holds whole rows and at least 64 KiB,
// unless a row longer than that had to go out in pieces or the rows were
// wanted at once (a wait for input, a signal, the end); the bytes held never
// pass the block's capacity; and a failed write fails every later call with
// its reason.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "row_blocks.h"
#include "stream/streaming.h"

namespace {

// One write the blocks made, and whether the test asked for it at once
// (writeCompleteRows or writeAllHeld) rather than the blocks deciding.
struct writtenBlock {
  std::string bytes;
  bool asked;
};

struct recordedRun {
  std::vector<writtenBlock> writes;
  std::vector<std::size_t> rowEnds;  // the offset after each complete row
  std::string rows;                  // every byte the conversion wrote
};

// A row of length bytes (the last a line end), different for each n.
std::string rowOf(std::size_t length, std::size_t n) {
  std::string row(length - 1, static_cast<char>('a' + n % 26));
  return row + '\n';
}

// How a conversion writes a row: the streaming core in pieces of at most
// rowBufferSize bytes, flushed with the last; the table the label, then
// the pairs with the flush.
void writeRow(std::ostream& out, const std::string& row, bool asTable) {
  int error = 0;
  if (asTable) {
    const std::size_t label = row.size() / 3;
    ASSERT_TRUE(writeOut(out, row.data(), label, false, error));
    ASSERT_TRUE(writeOut(out, row.data() + label, row.size() - label, true, error));
    return;
  }
  std::size_t done = 0;
  while (row.size() - done > rowBufferSize) {
    ASSERT_TRUE(writeOut(out, row.data() + done, rowBufferSize, false, error));
    done += rowBufferSize;
  }
  ASSERT_TRUE(writeOut(out, row.data() + done, row.size() - done, true, error));
}

TEST(RowBlocks, WholeRowsInBlocksOfAtLeast64KiB) {
  // name, row lengths, write as a table, every how many rows the input waits (0: never)
  struct blockCase {
    const char* name;
    std::vector<std::size_t> lengths;
    bool asTable;
    std::size_t waitEvery;
  };
  const auto many = [](std::vector<std::size_t> pattern, std::size_t times) {
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < times; ++i) lengths.push_back(pattern[i % pattern.size()]);
    return lengths;
  };
  const std::vector<blockCase> cases = {
      {"short rows", many({37, 120, 9, 255}, 5000), false, 0},
      {"short rows, a table", many({37, 120, 9, 255}, 5000), true, 0},
      {"rows that just fill a block", many({blockMinimum / 4}, 40), false, 0},
      {"a row of exactly the minimum", {100, blockMinimum, 100, 100}, false, 0},
      {"rows longer than the minimum among short ones",
       many({50, 70, 70000, 3, 200000, 80, blockCapacity + 1, 60}, 64), false, 0},
      {"long rows, a table", many({50, 70000, 3, 300000, 80}, 40), true, 0},
      {"a row longer than the capacity first", {3 * blockCapacity + 17, 20, 20}, false, 0},
      {"the input waits now and then", many({37, 120, 9, 255, 90000}, 3000), false, 7},
      {"the input waits after every row", many({37, 120}, 500), true, 1},
  };
  for (const blockCase& one : cases) {
    SCOPED_TRACE(one.name);
    recordedRun run;
    bool asking = false;
    rowBlocks blocks = blocksWritingWith([&](const char* data, std::size_t size) {
      run.writes.push_back({std::string(data, size), asking});
      return true;
    });
    rowBlockBuffer buffer(blocks);
    std::ostream out(&buffer);
    for (std::size_t n = 0; n < one.lengths.size(); ++n) {
      const std::string row = rowOf(one.lengths[n], n);
      writeRow(out, row, one.asTable);
      run.rows += row;
      run.rowEnds.push_back(run.rows.size());
      EXPECT_LE(blocks.size, blockCapacity);
      EXPECT_EQ(blocks.held.size(), blockCapacity);
      if (one.waitEvery != 0 && n % one.waitEvery == 0) {
        asking = true;
        ASSERT_TRUE(writeCompleteRows(blocks));
        asking = false;
        EXPECT_EQ(blocks.size, 0u);
      }
    }
    asking = true;
    ASSERT_TRUE(writeAllHeld(blocks));

    std::string all;
    std::size_t row = 0;  // the row in which the bytes so far end
    for (const writtenBlock& block : run.writes) {
      const std::size_t start = all.size();
      all += block.bytes;
      EXPECT_LE(block.bytes.size(), blockCapacity);
      while (row < run.rowEnds.size() && run.rowEnds[row] <= all.size()) ++row;
      const bool atRowEnd = row > 0 && run.rowEnds[row - 1] == all.size();
      if (block.asked) {
        EXPECT_TRUE(atRowEnd) << "a block asked for ends inside a row, at " << all.size();
        continue;
      }
      EXPECT_GE(block.bytes.size(), blockMinimum) << "at " << start;
      if (!atRowEnd) {
        const std::size_t rowStart = row > 0 ? run.rowEnds[row - 1] : 0;
        EXPECT_GT(run.rowEnds[row] - rowStart, blockMinimum)
            << "a block ends inside a row of " << run.rowEnds[row] - rowStart << " bytes";
      }
    }
    EXPECT_TRUE(all == run.rows) << all.size() << " bytes written of " << run.rows.size();
  }
}

// A row written in pieces longer than the minimum, as a long line's row
// is: with nothing held, each piece goes out as it comes, a block of its
// own; the rows before it are held and go first. Every write stays within
// a block's bounds, and the bytes counted as whole rows end at a row's
// end: after the long row's end, all of them; while its pieces go out,
// none of it; a long row written whole goes out whole.
TEST(RowBlocks, LongPiecesGoOutAsBlocksAndCountAsNoWholeRow) {
  for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{2000}}) {
    SCOPED_TRACE(std::to_string(before) + " short rows before");
    std::vector<std::string> writes;
    rowBlocks blocks = blocksWritingWith([&](const char* data, std::size_t size) {
      writes.emplace_back(data, size);
      return true;
    });
    rowBlockBuffer buffer(blocks);
    std::ostream out(&buffer);
    int error = 0;
    std::string rows;
    for (std::size_t n = 0; n < before; ++n) {
      const std::string row = rowOf(90, n);
      ASSERT_TRUE(writeOut(out, row.data(), row.size(), true, error));
      rows += row;
    }
    const std::uint64_t wholeBefore = rows.size();
    const std::string piece(blockMinimum + 700, 'p');
    for (int n = 0; n < 5; ++n) {
      ASSERT_TRUE(writeOut(out, piece.data(), piece.size(), false, error));
      rows += piece;
      EXPECT_LE(blocks.wholeRows, wholeBefore);
    }
    ASSERT_TRUE(writeOut(out, "9\n", 2, true, error));
    rows += "9\n";
    ASSERT_TRUE(writeAllHeld(blocks));
    EXPECT_EQ(blocks.wholeRows, rows.size());
    // A long row whole, with nothing held: straight out, and whole.
    const std::string longRow = rowOf(blockMinimum + 10, 7);
    ASSERT_TRUE(writeOut(out, longRow.data(), longRow.size(), true, error));
    rows += longRow;
    EXPECT_EQ(blocks.size, 0u);
    EXPECT_EQ(blocks.wholeRows, rows.size());
    std::string all;
    for (const std::string& write : writes) {
      EXPECT_LE(write.size(), blockCapacity);
      all += write;
    }
    EXPECT_TRUE(all == rows) << all.size() << " bytes written of " << rows.size();
    if (before == 0) {
      ASSERT_GE(writes.size(), 5u);
      for (std::size_t n = 0; n < 5; ++n) EXPECT_EQ(writes[n], piece);
    }
  }
}

// A row in progress stays held when the complete rows are wanted at once.
TEST(RowBlocks, ARowInProgressStaysHeld) {
  std::string written;
  rowBlocks blocks = blocksWritingWith([&](const char* data, std::size_t size) {
    written.append(data, size);
    return true;
  });
  rowBlockBuffer buffer(blocks);
  std::ostream out(&buffer);
  int error = 0;
  ASSERT_TRUE(writeOut(out, "1 1:2\n", 6, true, error));
  ASSERT_TRUE(writeOut(out, "3 1:", 4, false, error));
  ASSERT_TRUE(writeCompleteRows(blocks));
  EXPECT_EQ(written, "1 1:2\n");
  ASSERT_TRUE(writeOut(out, "4\n", 2, true, error));
  ASSERT_TRUE(writeAllHeld(blocks));
  EXPECT_EQ(written, "1 1:2\n3 1:4\n");
}

// A failed write stops every later call with the reason of the failure,
// whichever call made it: the conversion then reports that reason.
TEST(RowBlocks, AFailedWriteFailsEveryLaterCall) {
  for (const bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "at the end" : "during the rows");
    int calls = 0;
    rowBlocks blocks = blocksWritingWith([&](const char*, std::size_t) {
      ++calls;
      errno = ENOSPC;
      return false;
    });
    rowBlockBuffer buffer(blocks);
    std::ostream out(&buffer);
    const std::string row = rowOf(1000, 1);
    int error = 0;
    bool failed = false;
    // 50 rows fit one block; 200 do not.
    const int count = atTheEnd ? 50 : 200;
    for (int n = 0; n < count && !failed; ++n) failed = !writeOut(out, row.data(), row.size(), true, error);
    if (atTheEnd) {
      EXPECT_FALSE(failed);
      errno = 0;
      EXPECT_FALSE(writeAllHeld(blocks));
      EXPECT_EQ(errno, ENOSPC);
    } else {
      EXPECT_TRUE(failed);
      EXPECT_EQ(error, ENOSPC);
    }
    EXPECT_EQ(blocks.error, ENOSPC);
    errno = 0;
    EXPECT_FALSE(writeCompleteRows(blocks));
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_FALSE(appendToBlock(blocks, "x", 1));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(calls, 1);
  }
}

}  // namespace
