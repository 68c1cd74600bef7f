// The table's lines after the first on worker threads: blocks of whole
// lines filled from the input, converted by the workers as the loop
// (table.cpp) converts each line, and their rows written in input order on
// the run's own thread; a line that stops a worker is taken again there.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "categories.h"
#include "fields.h"
#include "io/row_output.h"
#include "messages.h"
#include "quick_lines.h"
#include "rows.h"
#include "table_loop.h"
#include "value_rules.h"

namespace {

// Bytes kept between the front room of a block's lines and the lines: at
// the end of a worker's input the block input zero-fills from its first
// byte, which must not touch the lines, which the run's own thread may take
// again after a stop.
constexpr std::size_t blockSpare = blockPadding;

// What the worker threads and the run's thread share, under lock.
struct workerQueue {
  std::mutex lock;
  std::condition_variable toDo;  // a block waits, or the workers are to end
  std::condition_variable done;  // a worker is done with a block
  std::deque<lineBlock*> waiting;  // blocks no worker has taken, in input order
  bool ending = false;
};

// The blocks of a run on threads: those handed to the workers, in input
// order, until their rows are written; the one being filled; the workers.
struct blockRun {
  workerQueue queue;
  std::deque<std::unique_ptr<lineBlock>> inOrder;
  std::unique_ptr<lineBlock> filling;
  std::unique_ptr<lineBlock> stopped;  // the block whose line stopped its worker
  // Blocks whose rows are written, to be filled again: fresh memory for each
  // block cost its page faults (256 KiB are mapped anew each time), and the
  // 150 MB table on two threads 0.88 s of CPU where it takes 0.41 now.
  std::vector<std::unique_ptr<lineBlock>> spare;
  std::vector<std::thread> workers;
  std::size_t mostHeld = 0;  // blocks handed out at once, at most
  std::size_t capacity = 0;  // bytes of lines a block holds
  std::int64_t handedOut = 0;  // blocks handed out so far
};

// The first byte of a block's lines.
char* linesOf(heldBytes& bytes) { return bytes.data() + blockFrontRoom + blockSpare; }

// Converts the lines of block on a worker: every line as the run's own
// thread converts it, into block.rows, until the lines end or one stops
// the run; that one is left to the run's thread (block.stopped). out is
// loop.outFile.
void convertBlock(tableLoop& loop, quickWay& quick, std::ostringstream& out, lineBlock& block) {
  tableInput& in = loop.in;
  tableRun& run = loop.run;
  std::swap(in.block.block, block.bytes);
  char* const first = linesOf(in.block.block);
  in.block.cur = first;
  in.block.end = first + block.size;
  in.block.bytesRead = block.size;
  in.block.readError = 0;
  in.block.ended = true;
  in.line = 0;
  in.overLimit = false;
  loop.stop.clear();
  loop.writeError = 0;
  loop.leftOut = 0;
  loop.leftOutLines.clear();
  loop.block = &block;
  block.rowCount = 0;
  block.marked =
      run.choices.nameLabel || !run.choices.categorical.empty() || !run.choices.rowsInBlocks;
  run.categories.clear();
  run.label.clear();
  run.pairs.clear();
  run.fault.clear();
  run.leftOut = false;
  run.rowTaken = false;
  run.hashLine = false;
  block.rows.clear();
  out.str(std::move(block.rows));  // its room kept from the block's last use
  for (;;) {
    if (in.block.cur == in.block.end) break;
    const char* const lineStart = in.block.cur;
    const std::int64_t line = in.line;
    const bool hashLine = run.hashLine;
    block.rowLine = line;
    bool more = false;
    bool failed = false;  // the run's thread meets the line again, and tells it
    try {
      if (lineStart == first && run.choices.blockTaken) run.choices.blockTaken(block.number);
      more = convertNextLine(loop, quick);
    } catch (const std::exception&) {
      failed = true;
    }
    if (failed || !loop.stop.empty() || loop.writeError != 0 || in.overLimit) {
      block.stopped = true;
      block.stopAt = static_cast<std::size_t>(lineStart - first);
      run.hashLine = hashLine;
      in.line = line;
      break;
    }
    if (!more) break;
  }
  block.lines = in.line;
  block.rowTaken = run.rowTaken;
  block.hashLine = run.hashLine;
  block.rows = std::move(out).str();
  loop.block = nullptr;
  std::swap(in.block.block, block.bytes);
}

// A worker thread: converts the blocks handed to it, one at a time, until
// the run ends them. Its table is the run's, laid out already; class names
// are left for the run's thread to number, in input order.
void workOnBlocks(workerQueue& queue, const tableLoop& main, bool batchesPay) {
  lineBlock* current = nullptr;
  tableChoices choices = main.run.choices;
  if (choices.nameLabel) {
    choices.nameLabel = [&current](std::string_view name, std::string& number, std::string&) {
      current->rowName.assign(name);
      number.clear();
      return true;
    };
  }
  choices.writeBeforeRead = nullptr;
  const inputReader none = [](char*, std::size_t, int&) -> std::size_t { return 0; };
  const progressReport noProgress;
  std::ostringstream out;
  const tableInput& mainIn = main.in;
  const tableRun& mainRun = main.run;
  tableLoop loop{tableInput{blockInput{none, heldBytes(), mainIn.block.blockSize, nullptr, nullptr,
                                       0, 0, true},
                            mainIn.delimiter, mainIn.whiteSpace, 0, {}, mainIn.heldLimit, false},
                 tableRun{choices, mainRun.layout, {}, {}, {}, {}, mainRun.otherDelimiter,
                          mainRun.firstLine, false, false, mainRun.rowNames, false},
                 out,
                 noProgress,
                 0,
                 0,
                 {},
                 0,
                 0,
                 0,
                 {},
                 {},
                 0,
                 false,
                 nullptr};
  quickWay quick;
  prepareQuickWay(quick, loop.run, batchesPay);
  writeRowsThrough(loop, quick);
  for (;;) {
    {
      std::unique_lock<std::mutex> held(queue.lock);
      queue.toDo.wait(held, [&queue] { return queue.ending || !queue.waiting.empty(); });
      if (queue.waiting.empty()) return;
      current = queue.waiting.front();
      queue.waiting.pop_front();
    }
    convertBlock(loop, quick, out, *current);
    {
      const std::lock_guard<std::mutex> held(queue.lock);
      current->done = true;
    }
    queue.done.notify_all();
  }
}

// A block to fill: a spare one, or a new one.
std::unique_ptr<lineBlock> freshBlock(blockRun& blocks) {
  if (!blocks.spare.empty()) {
    std::unique_ptr<lineBlock> block = std::move(blocks.spare.back());
    blocks.spare.pop_back();
    return block;
  }
  auto block = std::make_unique<lineBlock>();
  block->bytes = heldBytes(blockFrontRoom + blockSpare + blocks.capacity + blockPadding);
  std::fill_n(block->bytes.data(), blockFrontRoom + blockSpare, '\0');
  return block;
}

// Hands the block being filled to the workers, when it holds lines; the
// line begun after them starts the next block.
void handOut(blockRun& blocks) {
  if (!blocks.filling || blocks.filling->size == 0) return;
  lineBlock* const block = blocks.filling.get();
  std::unique_ptr<lineBlock> next;
  if (block->tail != 0) {
    next = freshBlock(blocks);
    std::memcpy(linesOf(next->bytes), linesOf(block->bytes) + block->size, block->tail);
    next->tail = block->tail;
    block->tail = 0;
  }
  std::fill_n(linesOf(block->bytes) + block->size, blockPadding, '\0');
  block->number = blocks.handedOut++;
  blocks.inOrder.push_back(std::move(blocks.filling));
  blocks.filling = std::move(next);
  {
    const std::lock_guard<std::mutex> held(blocks.queue.lock);
    blocks.queue.waiting.push_back(block);
  }
  blocks.queue.toDo.notify_one();
}

// Counts the rows left out of a block whose lines come from firstLine on,
// those made before its row `before` of rows (the others: SIZE_MAX).
void countLeftOut(tableLoop& loop, const lineBlock& block, std::int64_t firstLine,
                  std::size_t before) {
  for (const auto& [line, rowsBefore] : block.leftOut) {
    if (rowsBefore > before) break;
    ++loop.leftOut;
    if (loop.leftOutLines.size() < leftOutLinesShown) loop.leftOutLines.push_back(firstLine + line);
  }
}

// Writes the rows of a converted block, each with its class number, as the
// run's own thread writes them. False when the run stops: a write or the
// label map failed, or a line of the block stopped its worker.
bool writeBlock(tableLoop& loop, lineBlock& block) {
  const tableChoices& choices = loop.run.choices;
  const std::int64_t firstLine = loop.in.line;
  if (!choices.nameLabel && choices.categorical.empty() && choices.rowsInBlocks) {
    // Whole rows at a time, up to rowBufferSize bytes (a longer row alone),
    // each piece flushed: an output that gathers rows into blocks takes
    // them as one thread's rows, and never cuts one. Counted as one at a
    // time would be.
    const std::string_view rows = block.rows;
    for (std::size_t at = 0; at < rows.size();) {
      std::size_t end = rows.size();
      if (end - at > rowBufferSize) {
        end = rows.rfind('\n', at + rowBufferSize - 1);
        end = end != std::string_view::npos && end >= at ? end + 1 : rows.find('\n', at) + 1;
      }
      if (!writeOut(loop.outFile, rows.data() + at, end - at, true, loop.writeError))
        return false;
      at = end;
    }
    const std::int64_t before = loop.rows;
    loop.rows += static_cast<std::int64_t>(block.rowCount);
    for (std::int64_t at = (before / progressInterval + 1) * progressInterval; at <= loop.rows;
         at += progressInterval)
      reportProgress(loop.progress, at, loop.in.block.bytesRead);
  } else {
    std::size_t start = 0;
    std::string number;
    std::string failure;
    std::string written;
    for (std::size_t row = 0; row < block.marks.size(); ++row) {
      const blockRow& mark = block.marks[row];
      if (choices.nameLabel) {
        // The namer may run out of memory: the stop names the row's line.
        loop.in.line = firstLine + mark.line;
        if (!numberOfName(choices, mark.name, number, failure)) {
          countLeftOut(loop, block, firstLine, row);
          loop.stop = failure;
          return false;
        }
        if (!writeOut(loop.outFile, number.data(), number.size(), false, loop.writeError))
          return false;
      }
      if (!choices.categorical.empty()) {
        // The categories numbered here, in input order, as one thread
        // numbers them; the row less its line end (and less the weight
        // behind weightMark, which stays last), then with them.
        std::string_view made(block.rows.data() + start, mark.end - start - 1);
        std::string_view weight;
        if (const std::size_t weightAt = made.find(weightMark); weightAt != made.npos) {
          weight = made.substr(weightAt);
          made = made.substr(0, weightAt);
        }
        if (!numberCategories(choices, loop.run.layout, made, mark.categories,
                              firstLine + mark.line, written, failure)) {
          countLeftOut(loop, block, firstLine, row);
          loop.stop = failure;
          return false;
        }
        written += weight;
        written += '\n';
        if (!writeOut(loop.outFile, written.data(), written.size(), true, loop.writeError))
          return false;
        start = mark.end;
        countRow(loop);
        continue;
      }
      if (!writeOut(loop.outFile, block.rows.data() + start, mark.end - start, true,
                    loop.writeError))
        return false;
      start = mark.end;
      countRow(loop);
    }
  }
  countLeftOut(loop, block, firstLine, SIZE_MAX);
  loop.run.rowTaken = loop.run.rowTaken || block.rowTaken;
  loop.run.hashLine = loop.run.hashLine || block.hashLine;
  loop.in.line = firstLine + block.lines;
  return !block.stopped;
}

// Writes the rows of the oldest block handed out, waiting for its worker
// when wait is set (else only when it is done). False when it was not done,
// or when the run stops (blocks.stopped holds the block of a line that
// stopped its worker).
bool writeOldest(tableLoop& loop, blockRun& blocks, bool wait) {
  if (blocks.inOrder.empty()) return false;
  lineBlock* const oldest = blocks.inOrder.front().get();
  {
    std::unique_lock<std::mutex> held(blocks.queue.lock);
    if (!oldest->done && !wait) return false;
    blocks.queue.done.wait(held, [oldest] { return oldest->done; });
  }
  std::unique_ptr<lineBlock> block = std::move(blocks.inOrder.front());
  blocks.inOrder.pop_front();
  const bool going = writeBlock(loop, *block);
  if (block->stopped) {
    blocks.stopped = std::move(block);
  } else {
    block->size = 0;
    block->tail = 0;
    block->marks.clear();
    block->leftOut.clear();
    block->done = false;
    blocks.spare.push_back(std::move(block));
  }
  return going;
}

// Writes the rows of every block handed out, waiting for them. False when
// the run stops.
bool writeEveryBlock(tableLoop& loop, blockRun& blocks) {
  while (!blocks.inOrder.empty())
    if (!writeOldest(loop, blocks, true)) return false;
  return true;
}

// Before a read of the input: when the choices ask for it (the read would
// wait, or the run is to end), the lines read so far are handed out and
// every row written. True when a block was handed out (filling it ends
// there).
bool writeBeforeReading(tableLoop& loop, blockRun& blocks) {
  const std::function<bool()>& ask = loop.run.choices.writeBeforeRead;
  if (!ask || !ask()) return false;
  const bool handed = blocks.filling && blocks.filling->size != 0;
  handOut(blocks);
  writeEveryBlock(loop, blocks);
  return handed;
}

// How the filling of a block ended.
enum class blockFill {
  full,      // it holds lines, more may follow: hand it out
  longLine,  // the line at input.cur is longer than a block (or the limit): take it alone
  ended,     // the input ended (or a read failed), or the run stopped meanwhile
};

// Puts size bytes, a line begun, back into the input's own block, as if
// they were its unread bytes, for this thread to read on.
void giveBack(blockInput& input, const char* bytes, std::size_t size) {
  const std::size_t needed = blockFrontRoom + size + blockPadding;
  if (input.block.size() < needed) input.block.resize(needed);
  std::fill_n(input.block.data(), blockFrontRoom, '\0');
  char* const first = input.block.data() + blockFrontRoom;
  std::memcpy(first, bytes, size);
  std::fill_n(first + size, blockPadding, '\0');
  input.cur = first;
  input.end = first + size;
}

// Fills blocks.filling with the whole lines at input.cur, up to the block
// size: first those of the input's own block, then read straight into the
// block being filled (copied there from the input's block, every byte took
// the 150 MB comma table on two threads from 1.03 to 1.11 times the CPU of
// one).
blockFill fillBlock(tableLoop& loop, blockRun& blocks) {
  const std::size_t capacity = blocks.capacity;
  if (!blocks.filling) blocks.filling = freshBlock(blocks);
  lineBlock& block = *blocks.filling;
  char* const lines = linesOf(block.bytes);
  blockInput& input = loop.in.block;
  const auto stopped = [&] { return blocks.stopped || !loop.stop.empty() || loop.writeError != 0; };
  for (;;) {
    if (input.cur != input.end) {
      // Bytes at hand in the input's own block (after the first line, or
      // a line taken alone): its whole lines, then a line begun as the
      // block's tail.
      const std::size_t room = capacity - block.size;
      const std::string_view rest(input.cur, static_cast<std::size_t>(input.end - input.cur));
      const std::size_t lineFeed = rest.substr(0, room).rfind('\n');
      if (lineFeed != std::string_view::npos) {
        std::memcpy(lines + block.size, input.cur, lineFeed + 1);
        block.size += lineFeed + 1;
        input.cur += lineFeed + 1;
        if (rest.size() > room) return blockFill::full;
        continue;
      }
      if (rest.size() >= room) return block.size != 0 ? blockFill::full : blockFill::longLine;
      std::memcpy(lines + block.size, input.cur, rest.size());
      block.tail = rest.size();
      input.cur = input.end;
      continue;
    }
    const std::size_t room = capacity - block.size - block.tail;
    if (room == 0) {
      if (block.size != 0) return blockFill::full;
      // A line longer than a block: taken alone, on this thread.
      giveBack(input, lines, block.tail);
      block.tail = 0;
      return blockFill::longLine;
    }
    if (input.ended) {
      block.size += block.tail;  // the last line, with no LF
      block.tail = 0;
      return blockFill::ended;
    }
    if (writeBeforeReading(loop, blocks) || stopped()) return blockFill::full;
    char* const into = lines + block.size + block.tail;
    const std::size_t got = input.read(into, room, input.readError);
    if (got == 0) {
      input.ended = true;
      continue;
    }
    input.bytesRead += got;
    const std::size_t lineFeed = std::string_view(into, got).rfind('\n');
    if (lineFeed == std::string_view::npos) {
      block.tail += got;
      continue;
    }
    const std::size_t lineEnd = block.size + block.tail + lineFeed + 1;
    block.tail = block.size + block.tail + got - lineEnd;
    block.size = lineEnd;
  }
}

// The rows of the blocks handed out, as far as they are converted, then
// the blocks filled and handed out while the input lasts; a line longer
// than a block goes on this thread. Returns when the input is done or the
// run stops.
void convertBlocks(tableLoop& loop, quickWay& quick, blockRun& blocks) {
  const auto going = [&] { return !blocks.stopped && loop.stop.empty() && loop.writeError == 0; };
  for (;;) {
    while (writeOldest(loop, blocks, blocks.inOrder.size() >= blocks.mostHeld)) {
    }
    if (!going()) return;
    const blockFill filled = fillBlock(loop, blocks);
    if (!going()) return;
    handOut(blocks);
    if (filled == blockFill::full) continue;
    if (!writeEveryBlock(loop, blocks)) return;
    if (filled == blockFill::ended) return;
    if (!convertNextLine(loop, quick)) return;
  }
}

// Ends the workers, once the blocks handed to them are done.
void endWorkers(blockRun& blocks) {
  {
    const std::lock_guard<std::mutex> held(blocks.queue.lock);
    blocks.queue.ending = true;
  }
  blocks.queue.toDo.notify_all();
  for (std::thread& worker : blocks.workers) worker.join();
  blocks.workers.clear();
}

// After a line stopped its worker: the run goes on on this thread from
// that line, over the lines read already and then the rest of the input,
// as one thread would have taken them; the run then ends with its stop, or
// (when only a worker's memory ran short) at the end of the input.
void convertFromStop(tableLoop& loop, quickWay& quick, blockRun& blocks) {
  lineBlock& stopped = *blocks.stopped;
  std::vector<std::string_view> parts;
  parts.emplace_back(linesOf(stopped.bytes) + stopped.stopAt, stopped.size - stopped.stopAt);
  for (const std::unique_ptr<lineBlock>& block : blocks.inOrder)
    parts.emplace_back(linesOf(block->bytes), block->size);
  if (blocks.filling)
    parts.emplace_back(linesOf(blocks.filling->bytes),
                       blocks.filling->size + blocks.filling->tail);
  blockInput& rest = loop.in.block;
  parts.emplace_back(rest.cur, static_cast<std::size_t>(rest.end - rest.cur));
  std::uint64_t held = 0;
  for (const std::string_view part : parts) held += part.size();
  std::size_t next = 0;
  const inputReader again = [&parts, &next, &rest](char* buffer, std::size_t size, int& error) {
    for (; next < parts.size(); ++next) {
      std::string_view& part = parts[next];
      if (part.empty()) continue;
      const std::size_t n = std::min(size, part.size());
      std::memcpy(buffer, part.data(), n);
      part.remove_prefix(n);
      return n;
    }
    if (rest.ended) {
      error = rest.readError;
      return std::size_t{0};
    }
    return rest.read(buffer, size, error);
  };
  const tableChoices& choices = loop.run.choices;
  const tableRun& run = loop.run;
  const std::size_t blockSize = rest.blockSize;
  tableLoop from{tableInput{blockInput{again,
                                       heldBytes(blockFrontRoom + blockSize + blockPadding,
                                                 heldAllocator<char>(choices.adviseHeld)),
                                       blockSize, nullptr, nullptr, rest.bytesRead - held, 0,
                                       false},
                            loop.in.delimiter, loop.in.whiteSpace, loop.in.line, {},
                            loop.in.heldLimit, false},
                 tableRun{choices, run.layout, {}, {}, {}, {}, run.otherDelimiter, run.firstLine,
                          run.rowTaken, false, run.rowNames, run.hashLine, run.hashFirstLine},
                 loop.outFile,
                 loop.progress,
                 0,
                 loop.rows,
                 {},
                 0,
                 0,
                 loop.leftOut,
                 loop.leftOutLines,
                 {},
                 0,
                 false,
                 nullptr};
  std::fill_n(from.in.block.block.data(), blockFrontRoom, '\0');
  loadBlock(from.in.block, 0, blockSize);
  writeRowsThrough(from, quick);
  quick.layout = &from.run.layout;
  convertRest(from, quick);
  loop.stop = from.stop;
  loop.writeError = from.writeError;
  loop.rows = from.rows;
  loop.leftOut = from.leftOut;
  loop.leftOutLines = from.leftOutLines;
  loop.run.rowTaken = from.run.rowTaken;
  loop.run.hashLine = from.run.hashLine;
  loop.in.line = from.in.line;
  loop.in.overLimit = from.in.overLimit;
  if (from.in.block.readError != 0) loop.in.block.readError = from.in.block.readError;
  quick.layout = &loop.run.layout;
  writeRowsThrough(loop, quick);
}

}  // namespace

// The lines after the first on choices.jobs worker threads, in blocks,
// their rows written in input order on this thread.
void convertRestOnThreads(tableLoop& loop, quickWay& quick, bool batchesPay) {
  blockRun blocks;
  const auto jobs = static_cast<std::size_t>(loop.run.choices.jobs);
  blocks.mostHeld = 2 * jobs;
  blocks.capacity = std::max<std::size_t>(loop.run.choices.jobBlockSize, 1);
  try {
    try {
      for (std::size_t i = 0; i < jobs; ++i)
        blocks.workers.emplace_back(workOnBlocks, std::ref(blocks.queue), std::cref(loop),
                                    batchesPay);
    } catch (const std::system_error&) {
      // No thread to be had: the workers started do the work, or none.
    }
    if (blocks.workers.empty()) {
      convertRest(loop, quick);
      return;
    }
    convertBlocks(loop, quick, blocks);
  } catch (...) {
    endWorkers(blocks);
    throw;
  }
  endWorkers(blocks);
  if (blocks.stopped) convertFromStop(loop, quick, blocks);
}
