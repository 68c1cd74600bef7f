"""Converts a large table with delim2svm on a Dask cluster.

The input is cut at line ends into blocks; each block is converted on a
Dask worker by the program itself (standard input to standard output, one
thread), given the table's header line with --columns and the number of
the block's first line in the file with --first-line, and the outputs are
joined in the order of the blocks into one file: the bytes one run of the
program writes. A block that stops stops the whole job with the program's
message, naming the line of the file; the output then holds the rows
before that line, as after one run.

As a command (Debian's python3 with python3-distributed):

    python3 delim2svm_dask.py [--scheduler ADDRESS | --workers N]
        [--block-size BYTES] [--program PATH] -- DELIM2SVM_OPTIONS...

where DELIM2SVM_OPTIONS are the program's own, -i FILE and -o FILE among
them, and --header (every block is converted with the header line). From
Python:

    from distributed import Client
    import delim2svm_dask
    status, messages = delim2svm_dask.convert(
        Client("tcp://scheduler:8786"),
        ["-i", "big.csv", "-o", "big.svm", "-d", ",", "--header"])

The input file must be readable under the same name on every worker (one
machine, or a file system they share), and the program installed there.
Class names and category maps need one numbering across the blocks, which
are converted at the same time: --label-map (and --category-map) are taken
only with --fixed-maps, so that the maps hold every name before the job
starts and no block adds one.
"""

import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile

DEFAULT_BLOCK_SIZE = 64 << 20
PROGRAM = "delim2svm"

# A status of the program's (64: the command line could not be used).
EXIT_USAGE = 64

LEFT_OUT = re.compile(
    rb"^delim2svm: (\d+) rows? left out, the label missing \(--missing=skip\): "
    rb"lines? ([0-9, ]+?)( \.\.\.)?$")
NO_ROWS = b"delim2svm: no rows in the input"
LEFT_OUT_LINES_SHOWN = 5


class UsageError(Exception):
    """Options that the job cannot run with; the text says why."""


def help_text(program):
    """The program's --help, on the machine this runs on."""
    return subprocess.run([program, "--help"], check=True, capture_output=True).stdout


def program_options(text):
    """The program's long options, each with its letter and whether it
    takes a value, as its --help (text) lists them, so that the options are
    read as the program reads them (getopt_long: a unique beginning of a
    long option is enough)."""
    options = {}
    for line in text.decode("utf-8", "replace").splitlines():
        found = re.match(r"^\s{2,6}(?:-(\w), )?--([a-z0-9-]+)(=| [A-Z])?", line)
        if found:
            options[found.group(2)] = (found.group(1), found.group(3) is not None)
    return options


def read_options(arguments, known):
    """The program's options as (name, value) pairs, a long name for each
    (value None for a switch), in their order."""
    short = {letter: (name, takes) for name, (letter, takes) in known.items() if letter}
    pairs = []
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        index += 1
        if argument.startswith("--") and len(argument) > 2:
            typed, equals, value = argument[2:].partition("=")
            names = [name for name in known if name == typed] or \
                    [name for name in known if name.startswith(typed)]
            if len(names) != 1:
                raise UsageError(f"unknown or ambiguous option '--{typed}'")
            name = names[0]
            if known[name][1] and not equals:
                if index == len(arguments):
                    raise UsageError(f"option '--{name}' needs a value")
                value = arguments[index]
                index += 1
            pairs.append((name, value if known[name][1] else None))
        elif argument.startswith("-") and len(argument) > 1:
            letters = argument[1:]
            while letters:
                letter, letters = letters[0], letters[1:]
                if letter not in short:
                    raise UsageError(f"unknown option '-{letter}'")
                name, takes = short[letter]
                if takes:
                    if not letters:
                        if index == len(arguments):
                            raise UsageError(f"option '-{letter}' needs a value")
                        letters = arguments[index]
                        index += 1
                    pairs.append((name, letters))
                    letters = ""
                else:
                    pairs.append((name, None))
        else:
            raise UsageError(f"unexpected argument '{argument}'")
    return pairs


def job_of(arguments, usage):
    """What a job needs of the program's options (usage: its --help): the
    input, the output, the options each block is converted with (without
    --header, --skip and the files), the lines before the header (--skip),
    the delimiter and the comment character."""
    pairs = read_options(arguments, program_options(usage))
    given = {name for name, _ in pairs}
    values = {name: value for name, value in pairs}
    for name in ("columns", "first-line"):
        if name in given:
            raise UsageError(f"--{name} is given to each block by the job")
    if "rows-by-count" in given:
        raise UsageError("--rows-by-count runs rows across lines, which blocks cut at line ends "
                         "would cut")
    if "header" not in given:
        raise UsageError("the table needs its header line (--header): each block is converted "
                         "with it")
    for name in ("label-map", "category-map"):
        if name in given and "fixed-maps" not in given:
            raise UsageError(f"--{name} needs --fixed-maps here: blocks converted at the same "
                             "time cannot number new names as one run does; give the map "
                             "complete with --fixed-maps")
    for name in ("weight-file", "feature-map"):
        if name in given:
            raise UsageError(f"--{name} writes a file of its own, which the job does not join")
    if "input" not in given or values["input"] == "-":
        raise UsageError("the input must be a file (-i FILE) that every worker can read")
    if "output" not in given or values["output"] == "-":
        raise UsageError("the output must be a file (-o FILE)")
    if "delimiter" not in given:
        raise UsageError("no delimiter given (-d s, -d t, -d c, -d ';', ...)")
    skip = values.get("skip", "0")
    if not skip.isdigit():
        raise UsageError(f"--skip takes a number of lines from 0, not '{skip}'")
    kept = []
    whole = []
    for name, value in pairs:
        if name not in ("input", "output", "jobs", "quiet"):
            whole += [f"--{name}"] + ([value] if value is not None else [])
        if name in ("input", "output", "header", "skip", "jobs", "quiet"):
            continue
        kept += [f"--{name}"] + ([value] if value is not None else [])
    delimiter = values["delimiter"]
    if delimiter.lower() in ("s", "t"):
        delimiter = None
    elif delimiter.lower() in ("c", ","):
        delimiter = ","
    elif delimiter.lower() in ("tab", "\\t"):
        delimiter = "\t"
    comment = values.get("comment", "")
    return {
        "input": os.path.abspath(values["input"]),
        "output": values["output"],
        "options": kept,
        "whole": whole,
        "skip": int(skip),
        "delimiter": delimiter,
        "comment": comment.encode() if comment else b"",
    }


def is_blank(line, delimiter):
    """Whether the program passes the line over as blank: only spaces and
    tabs (and with a character delimiter, that delimiter)."""
    text = line.rstrip(b"\n").rstrip(b"\r")
    kept = b" \t" + (delimiter.encode("latin-1") if delimiter else b"")
    return not text.strip(kept)


def row_shape(line, delimiter):
    """The fields of a row, and whether its last is empty, as far as they
    decide how the program lays out a table (a header one name short of
    the first row: R's row names)."""
    text = line.rstrip(b"\n").rstrip(b"\r").decode("latin-1")
    if delimiter is None:
        fields = text.split()
    else:
        fields = next(csv.reader([text], delimiter=delimiter, quotechar='"', strict=False), [""])
    return len(fields), bool(fields) and not fields[-1].strip(" \t")


def passed_over(line, job):
    return is_blank(line, job["delimiter"]) or (job["comment"] and line.startswith(job["comment"]))


def plan_blocks(job, block_size):
    """The header line, its number, and the blocks [start, end) of the
    lines after it. A cut goes to a line end near each block_size bytes;
    a block's first row must have the fields of the table's first row (the
    program lays a table out from its header and its first row): a cut
    before a line that has other fields, or that is blank or a comment,
    moves past it, so that such a line is met inside a block, as one run
    meets it."""
    path, delimiter = job["input"], job["delimiter"]
    with open(path, "rb") as data:
        number = 0
        for _ in range(job["skip"]):
            if not data.readline():
                break
            number += 1
        while True:
            header = data.readline()
            number += 1
            if not header or not passed_over(header, job):
                break
        start = data.tell()
        reference = None
        while reference is None:
            line = data.readline()
            if not line:
                break
            if not passed_over(line, job):
                reference = row_shape(line, delimiter)
        size = os.fstat(data.fileno()).st_size
        cuts = [start]
        at = start + block_size
        while at < size:
            data.seek(at - 1)
            data.readline()  # to the end of the line the cut fell in
            cut = data.tell()
            for _ in range(64):
                line = data.readline()
                if not line or (not passed_over(line, job) and
                                row_shape(line, delimiter) == reference):
                    break
                cut = data.tell()
            if cut >= size:
                break
            if cut > cuts[-1]:
                cuts.append(cut)
            at = max(cut, at) + block_size
    cuts.append(max(size, start))
    header = header.rstrip(b"\n")
    if header.endswith(b"\r"):
        header = header[:-1]
    return header, number, list(zip(cuts[:-1], cuts[1:]))


def count_line_ends(path, start, end):
    """The line ends in the bytes [start, end) of the file."""
    count = 0
    with open(path, "rb") as data:
        data.seek(start)
        left = end - start
        while left > 0:
            chunk = data.read(min(left, 1 << 22))
            if not chunk:
                break
            count += chunk.count(b"\n")
            left -= len(chunk)
    return count


def convert_block(program, path, start, end, options, header, first_line):
    """One block converted by the program: its exit status, its rows and
    its messages. header None: the block is the whole file, options the
    user's own."""
    with open(path, "rb") as data:
        data.seek(start)
        lines = data.read(end - start)
    place = [] if header is None else [b"--columns", header, "--first-line", str(first_line)]
    done = subprocess.run(
        [program, "-i", "-", "-o", "-", "-j", "1", "-q", *options, *place],
        input=lines, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr


def joined_notes(messages):
    """The notes of blocks as one run writes them: the rows left out for a
    missing label added up into one note, no rows only when no block had a
    row; other lines once each, in their order."""
    left_out = 0
    lines = []
    more = False
    others = []
    no_rows = 0
    for message in messages:
        for line in message.splitlines():
            found = LEFT_OUT.match(line)
            if found:
                left_out += int(found.group(1))
                lines += [int(number) for number in found.group(2).split(b", ")]
                more = more or found.group(3) is not None
            elif line == NO_ROWS:
                no_rows += 1
            elif line not in others:
                others.append(line)
    if no_rows == len(messages) and messages:
        others.append(NO_ROWS)
    if left_out:
        shown = lines[:LEFT_OUT_LINES_SHOWN]
        note = b"delim2svm: %d row%s left out, the label missing (--missing=skip): line%s %s" % (
            left_out, b"" if left_out == 1 else b"s", b"" if len(shown) == 1 else b"s",
            b", ".join(b"%d" % number for number in shown))
        if more or left_out > len(shown):
            note += b" ..."
        others.append(note)
    return b"".join(line + b"\n" for line in others)


def convert(client, arguments, block_size=DEFAULT_BLOCK_SIZE, program=PROGRAM):
    """Runs the job on the cluster of client with the program's options
    (arguments). Returns the exit status of one run (0, 1 or 64) and its
    messages on standard error (bytes, each line with its line end)."""
    # The options as the program on the workers reads them.
    usage = client.submit(help_text, program, pure=False).result()
    try:
        job = job_of(arguments, usage)
    except UsageError as problem:
        return EXIT_USAGE, b"delim2svm_dask: %s\n" % str(problem).encode()
    output = job["output"]
    if os.path.exists(output) and os.path.samefile(output, job["input"]):
        return 1, b"delim2svm_dask: the input and the output are the same file\n"
    # The workers need not import this module: its functions go to them
    # by value.
    try:
        import cloudpickle
        cloudpickle.register_pickle_by_value(sys.modules[__name__])
    except (ImportError, AttributeError, ValueError):
        pass

    try:
        header, header_line, blocks = plan_blocks(job, block_size)
    except OSError as failure:
        return 1, b"delim2svm_dask: %s: %s\n" % (job["input"].encode(),
                                                  (failure.strerror or str(failure)).encode())
    path = job["input"]
    options = job["options"]
    if b"\0" in header or header[:2] in (b"\xfe\xff", b"\xff\xfe"):
        # UTF-16 text, which the program tells at the file's start (and no
        # argument holds a NUL byte): the file goes whole to one worker.
        blocks = [(0, os.path.getsize(path))]
        options, header = job["whole"], None
    if header is not None and not header:
        # No line but blank ones and comments: no rows, as one run.
        with open(output, "wb"):
            pass
        return 0, NO_ROWS + b"\n"
    counts = client.gather(client.map(count_line_ends, [path] * len(blocks),
                                      [start for start, _ in blocks],
                                      [end for _, end in blocks], pure=False))
    first_lines = []
    line = header_line + 1
    for count in counts:
        first_lines.append(line)
        line += count

    futures = [client.submit(convert_block, program, path, start, end, options, header,
                             first, pure=False)
               for (start, end), first in zip(blocks, first_lines)]
    order = {future.key: index for index, future in enumerate(futures)}

    # Written beside the output and renamed over it at the end: a job that
    # fails (a worker lost, the program missing) leaves the output as it
    # was, and one that stops leaves the rows before the stop, as one run.
    folder = os.path.dirname(os.path.abspath(output))
    handle, temporary = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(output) + ".")
    mask = os.umask(0)
    os.umask(mask)
    os.fchmod(handle, 0o666 & ~mask)
    try:
        from distributed import as_completed
        done = {}
        stop = None
        next_block = 0
        messages = []
        with os.fdopen(handle, "wb") as out:
            for future in as_completed(futures):
                if future.cancelled():
                    continue
                index = order[future.key]
                status, rows, errors = future.result()
                done[index] = (status, rows, errors)
                if status != 0 and (stop is None or index < stop):
                    stop = index
                    client.cancel(futures[index + 1:])
                while next_block in done and (stop is None or next_block <= stop):
                    status, rows, errors = done.pop(next_block)
                    out.write(rows)
                    messages.append((status, errors))
                    next_block += 1
                if stop is not None and next_block > stop:
                    break
            out.flush()
            os.fsync(out.fileno())
        client.cancel(futures)
        if stop is not None and messages[-1][0] == EXIT_USAGE:
            os.unlink(temporary)
            return EXIT_USAGE, messages[-1][1]
        os.replace(temporary, output)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise
    if stop is None:
        return 0, joined_notes([errors for _, errors in messages])
    # The program's stop, then the rows left out before it; the header line
    # was given as --columns, which its messages name.
    status, errors = messages[-1]
    named = b"line %d" % header_line
    text = b"".join(line.replace(b"delim2svm: --columns", b"delim2svm: " + named)
                    .replace(b"where --columns has", b"where " + named + b" has") + b"\n"
                    for line in errors.splitlines() if not LEFT_OUT.match(line))
    left_out = [b"\n".join(line for line in errors.splitlines() if LEFT_OUT.match(line))
                for _, errors in messages]
    return status, text + joined_notes([note for note in left_out if note])


def size_of(text):
    """A size in bytes, with K, M or G."""
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    unit = units.get(text[-1:].upper(), 1)
    number = int(text[:-1] if text[-1:].upper() in units else text)
    if number < 1:
        raise argparse.ArgumentTypeError("the block size must be 1 byte or more")
    return number * unit


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="delim2svm_dask.py",
        description="Convert a table with delim2svm in blocks on a Dask cluster; the options "
                    "after -- are the program's own (-i FILE -o FILE -d D --header ...).")
    place = parser.add_mutually_exclusive_group()
    place.add_argument("--scheduler", metavar="ADDRESS",
                       help="the Dask scheduler to run on (tcp://host:8786)")
    place.add_argument("--workers", type=int, default=2, metavar="N",
                       help="without --scheduler: a cluster on this machine of N worker "
                            "processes (default 2)")
    parser.add_argument("--block-size", type=size_of, default=DEFAULT_BLOCK_SIZE,
                        metavar="BYTES", help="bytes of a block, with K, M or G (default 64M)")
    parser.add_argument("--program", default=PROGRAM,
                        help="the program on the workers (default: delim2svm on PATH; a "
                             "path with a / is taken from this folder)")
    parser.add_argument("options", nargs=argparse.REMAINDER)
    arguments = parser.parse_args(argv)
    options = arguments.options[1:] if arguments.options[:1] == ["--"] else arguments.options
    program = os.path.abspath(arguments.program) if "/" in arguments.program else arguments.program

    from distributed import Client, LocalCluster
    if arguments.scheduler:
        client = Client(arguments.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        status, messages = convert(client, options, arguments.block_size, program)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    sys.stderr.buffer.write(messages)
    return status


if __name__ == "__main__":
    sys.exit(main())
