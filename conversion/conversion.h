// Conversion: rewrites delimited input into SVMlight rows.
//
// Row layout, shared by every conversion: the label, one space, then the
// pairs "1:v1 2:v2 ..." separated by one space, and "\n" after the last pair.
// Each completed row reaches the file with one write and one flush; after
// every 100th row the caller's progress report is told how far it got.
//
// No conversion opens, closes or rewinds a stream or reads standard input.
// Each streams: memory stays the same whatever the size of the input, of a
// number or of a field.
//
// conversion/ is four wings, each a folder with one public header:
//   numbers/  reading numbers, writing number text, the number paths
//             (number_paths.h);
//   io/       the input in blocks, the row output, the results and the
//             shown text of a value or a name (io.h);
//   stream/   the rows-by-count conversions of the dialogue (stream.h);
//   table/    the command's reading of a table (table.h).
// This header gathers them: the front ends (run/, and through it the
// dialogue and the command) include it or the public headers, nothing
// else of conversion/.
#pragma once

#include "io.h"
#include "number_paths.h"
#include "stream.h"
#include "table.h"
