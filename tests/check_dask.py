"""The Dask module against one run of the program: a table of about 50 MB
in 8 blocks or more, converted on a cluster of two worker processes on this
machine (127.0.0.1 only, no dashboard), must give the bytes of one run; a
bad value in a late block stops the whole job with the program's message
naming the line of the file, the output holding the rows before it, as
after one run; the notes of rows left out add up as one run's; class names
go through only with maps given complete (--fixed-maps, when the program
has it).

    python3 tests/check_dask.py PROGRAM MODULE_FOLDER
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

program = os.path.realpath(sys.argv[1])
sys.path.insert(0, os.path.realpath(sys.argv[2]))

import delim2svm_dask  # noqa: E402
from distributed import Client, LocalCluster  # noqa: E402

failures = []


def check(name, got, expected):
    if got != expected:
        shown_got = got if len(got) < 2000 else got[:2000] + b"..."
        shown_expected = expected if len(expected) < 2000 else expected[:2000] + b"..."
        failures.append(f"{name}:\n  got      {shown_got!r}\n  expected {shown_expected!r}")
        print(f"FAILED {name}", flush=True)
    else:
        print(f"ok     {name}", flush=True)


def one_run(options, folder):
    """One run of the program: its status, output file and messages."""
    output = os.path.join(folder, "one.svm")
    if os.path.exists(output):
        os.unlink(output)
    done = subprocess.run([program, "-j", "1", *options, "-o", output],
                          capture_output=True, check=False)
    rows = open(output, "rb").read() if os.path.exists(output) else b""
    return done.returncode, rows, done.stderr


def job(client, options, folder, block_size):
    """The job on the cluster: its status, output file and messages."""
    output = os.path.join(folder, "job.svm")
    with open(output, "wb") as old:
        old.write(b"rows from before\n")
    status, messages = delim2svm_dask.convert(client, [*options, "-o", output], block_size,
                                              program)
    rows = open(output, "rb").read()
    left = [name for name in os.listdir(folder) if name.startswith(".job.svm.")]
    if left:
        failures.append(f"temporary files left: {left}")
    return status, rows, messages


def same_as_one_run(name, client, options, folder, block_size):
    expected = one_run(options, folder)
    got = job(client, options, folder, block_size)
    check(name + ": status", got[0], expected[0])
    check(name + ": messages", got[2], expected[2])
    check(name + ": output", got[1], expected[1])
    return got


def table(path, rows, seed, header=b"", bad=None, classes=None):
    """A table of rows of 20 measurements and a label last, under header;
    bad: (line, text) puts text in place of that line's fourth value."""
    generator = random.Random(seed)
    pool = []
    for _ in range(4096):
        values = [b"%.4f" % generator.uniform(-9.9999, 9.9999) for _ in range(20)]
        label = generator.choice(classes) if classes else b"%d" % generator.randint(0, 1)
        pool.append(b",".join(values) + b"," + label + b"\n")
    with open(path, "wb") as out:
        out.write(header)
        line = header.count(b"\n")
        for row in range(rows):
            text = pool[(row * 7 + row // 4096) % 4096]
            line += 1
            if bad and bad[0] == line:
                fields = text.split(b",")
                fields[3] = bad[1]
                text = b",".join(fields)
            out.write(text)


def main():
    folder = tempfile.mkdtemp(prefix="delim2svm-dask-")
    try:
        names = b",".join(b"a%d" % i for i in range(1, 21)) + b",label\n"
        big = os.path.join(folder, "big.csv")
        rows = 400000
        table(big, rows, 1, header=names)
        size = os.path.getsize(big)
        block_size = size // 9
        header_options = ["-i", big, "-d", ",", "--header", "--label", "last"]
        blocks = delim2svm_dask.plan_blocks(
            delim2svm_dask.job_of([*header_options, "-o", "x"], delim2svm_dask.help_text(program)),
            block_size)[2]
        print(f"table of {size} bytes in {len(blocks)} blocks", flush=True)
        if size < 50_000_000 or len(blocks) < 8:
            failures.append(f"the table is {size} bytes in {len(blocks)} blocks")

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster, Client(cluster) as client:
            same_as_one_run("the whole table", client, header_options, folder, block_size)

            # A bad value near the end: in the last block.
            bad = os.path.join(folder, "bad.csv")
            table(bad, rows, 1, header=names, bad=(rows - 50, b"12x"))
            status, _, messages = same_as_one_run(
                "a bad value in a late block", client,
                ["-i", bad, "-d", ",", "--header", "--label", "last"], folder, block_size)
            check("the stop names the file's line", b"line %d, column 4" % (rows - 50) in messages,
                  True)

            # Small blocks of a small table: lines before the header, blank
            # lines and comments among the rows, rows left out in many
            # blocks, R's header one name short, a name the header lacks.
            small = os.path.join(folder, "small.csv")
            with open(small, "wb") as out:
                out.write(b"1000 rows\n# made here\n" + names)
                for row in range(1000):
                    label = b"" if row % 97 == 5 else b"%d" % (row % 2)
                    out.write(b"%d.5,%d," % (row, row) + b"1," * 18 + label + b"\n")
                    if row % 150 == 0:
                        out.write(b"\n# a comment\n")
            small_options = ["-i", small, "-d", ",", "--header", "--label", "last", "--skip", "1",
                             "--comment", "#", "--missing=skip"]
            same_as_one_run("rows left out in many blocks", client, small_options, folder, 2000)
            same_as_one_run("a name the header lacks", client,
                            [*small_options[:-1], "--label", "Label"], folder, 2000)
            r_table = os.path.join(folder, "r.csv")
            with open(r_table, "wb") as out:
                out.write(b"x,y,class\n")
                for row in range(500):
                    out.write(b"\"r%d\",%d,%d.25,%d\n" % (row, row, row, row % 3))
                out.write(b"r500,1,2\n")
            same_as_one_run("R's header, one name short", client,
                            ["-i", r_table, "-d", ",", "--header", "--label", "last"], folder, 700)

            # A row whose count is not the first row's, where a cut falls
            # (rows of one length, the cut after the tenth): the block
            # after it must not lay the table out from it. Under R's
            # header it is one field short; under a header of names it has
            # one too many, which would look like R's.
            for name, header, row, odd in (
                    ("under R's header", b"x,y,class\n", b"r%04d,%d,5.25,%d\n", b"r0010,1,2\n"),
                    ("under names", b"x,y,class\n", b"%04d,%d,5.25\n", b"0010,1,2,3\n")):
                cut_table = os.path.join(folder, "cut.csv")
                with open(cut_table, "wb") as out:
                    out.write(header)
                    for number in range(40):
                        out.write(odd if number == 10 else row % ((number,) + (number % 3,) * (row.count(b"%") - 1)))
                line_size = len(row % ((0,) + (0,) * (row.count(b"%") - 1)))
                same_as_one_run("a row of another count where a block begins, " + name, client,
                                ["-i", cut_table, "-d", ",", "--header", "--label", "last"],
                                folder, 10 * line_size)

            # A header alone, and blank lines alone: no rows, as one run.
            # UTF-16 text, which the program tells at the file's start.
            for name, text in (("a header alone", b"a,b\n"), ("blank lines alone", b"\n \n"),
                               ("UTF-16 text", "a,b\n1,2\n".encode("utf-16-le") * 50)):
                lone = os.path.join(folder, "lone.csv")
                with open(lone, "wb") as out:
                    out.write(text)
                same_as_one_run(name, client, ["-i", lone, "-d", ",", "--header"], folder, 100)

            # Class names: only with maps given complete.
            named = os.path.join(folder, "named.csv")
            table(named, 3000, 2, header=names, classes=[b"setosa", b"versicolor", b"virginica"])
            label_map = os.path.join(folder, "classes.tsv")
            with open(label_map, "wb") as out:
                out.write(b"1\tsetosa\n2\tversicolor\n3\tvirginica\n")
            map_options = ["-i", named, "-d", ",", "--header", "--label", "last", "--label-map",
                           label_map]
            status, rows_written, messages = job(client, map_options, folder, 20000)
            check("--label-map without --fixed-maps: status", status, 64)
            check("--label-map without --fixed-maps: message", messages,
                  b"delim2svm_dask: --label-map needs --fixed-maps here: blocks converted at the "
                  b"same time cannot number new names as one run does; give the map complete with "
                  b"--fixed-maps\n")
            check("--label-map without --fixed-maps: the output untouched", rows_written,
                  b"rows from before\n")
            help_text = subprocess.run([program, "--help"], capture_output=True).stdout
            if b"--fixed-maps" in help_text:
                same_as_one_run("class names with --fixed-maps", client,
                                [*map_options, "--fixed-maps"], folder, 20000)
                table(named, 3000, 2, header=names, classes=[b"setosa", b"versicolor"],
                      bad=(2900, b"1"))
                with open(named, "ab") as out:
                    out.write(b"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,iris\n")
                same_as_one_run("a class name the map lacks, late", client,
                                [*map_options, "--fixed-maps"], folder, 20000)
            else:
                print("skip   --fixed-maps: the program has no such option", flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
