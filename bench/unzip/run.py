#!/usr/bin/env python3
"""Listing, testing and extracting: libkvunzip32.so against unzip 6.0, 7-Zip
and bsdtar, on the same archives in one run.

    python3 bench/unzip/run.py [BUILD_DIR]      (default: build)

Corpora (built once under bench/out/unzip/corpus, archives made with zip -6):
  small   20,000 small text files
  large   one file of about 200 MB (a tar stream of shared libraries)
  random  100 MB of random bytes (zip -6 keeps them in deflate's stored blocks)
  stored  100 MB of random bytes in a stored member (zip -0)
  tiny    100,000 tiny members (and a 25,000-member cut, to show that
          extracting member by member is linear in the count)
  methods one 100 MB member per compression method (optional: add "methods"
          to BENCH_CORPORA; the tools that cannot read a method are left out);
          PPMd, a text method, compresses 100 MB of mixed text (headers,
          Python sources, documentation), the others the library tar
BENCH_CORPORA (default "small large random stored tiny each") picks parts of the run,
BENCH_METHODS (default all) the methods of the methods part ("ppmd lzma").
Each extraction goes into a new folder (see FreshFolders for why nothing is
deleted between runs). Each command runs BENCH_REPS times (default 5), the tools taking turns, on a warm cache; the median
time is reported as a ratio to unzip (below 1 = faster than unzip), and peak
memory as the maximum resident set size."""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
BUILD = BUILD if os.path.isabs(BUILD) else os.path.join(ROOT, BUILD)
REPS = int(os.environ.get("BENCH_REPS", "5"))
OUT = os.path.join(ROOT, "bench", "out", "unzip")
CORPUS = os.path.join(OUT, "corpus")
WORK = os.path.join(OUT, "work")
LIB = os.path.join(BUILD, "bin", "libkvunzip32.so")
DRIVER = os.path.join(OUT, "kvunzip_bench")


def sh(cmd, **kw):
    subprocess.run(cmd, shell=True, check=True, **kw)


def build_tools():
    os.makedirs(OUT, exist_ok=True)
    sh("cmake --build '%s' --target kvunzip32 >/dev/null" % BUILD)
    src = os.path.join(ROOT, "bench", "unzip", "kvunzip_bench.cpp")
    if not os.path.exists(DRIVER) or os.path.getmtime(src) > os.path.getmtime(DRIVER):
        sh("g++ -std=c++20 -O2 -I'%s' '%s' -o '%s' -ldl" % (ROOT, src, DRIVER))


def write_library_tar(tar, limit):
    """A tar stream of shared libraries and programs, a little over limit bytes."""
    with tarfile.open(tar, "w") as t:
        size = 0
        for base in ["/usr/lib/x86_64-linux-gnu", "/usr/lib", "/usr/bin"]:
            for dirpath, _, files in os.walk(base):
                for name in sorted(files):
                    p = os.path.join(dirpath, name)
                    if os.path.islink(p) or not os.path.isfile(p):
                        continue
                    try:
                        t.add(p)
                        size += os.path.getsize(p)
                    except OSError:
                        continue
                    if size > limit:
                        return


def write_mixed_text(path, limit):
    """The text files of the system's headers, Python library and documentation, one after another."""
    kinds = (".h", ".hpp", ".py", ".txt", ".md", ".rst", ".html", "README", "copyright")
    size = 0
    with open(path, "wb") as out:
        for base in ["/usr/include", "/usr/share/doc", "/usr/lib/python3"]:
            for dirpath, dirs, files in os.walk(base):
                dirs.sort()
                for name in sorted(files):
                    p = os.path.join(dirpath, name)
                    if not name.endswith(kinds) or os.path.islink(p):
                        continue
                    try:
                        with open(p, "rb") as f:
                            data = f.read()
                    except OSError:
                        continue
                    out.write(data)
                    size += len(data)
                    if size >= limit:
                        out.truncate(limit)
                        return


# The methods part: one 100 MB member (the first 100 MB of the library tar)
# compressed with each method, by the tool that writes it. xz and Zstandard
# members are built by the fixtures' script, as no tool here writes them.
METHOD_ARCHIVES = [
    ("deflate", "zip -q -6 {zip} methods.tar"),
    ("deflate64", "7z a -bd -tzip -mm=Deflate64 -mx5 {zip} methods.tar"),
    ("bzip2", "zip -q -Z bzip2 {zip} methods.tar"),
    ("lzma", "7z a -bd -tzip -mm=LZMA -mx5 {zip} methods.tar"),
    ("xz", (95, 6)),
    ("zstd", (93, 3)),
    ("ppmd", "7z a -bd -tzip -mm=PPMd -mx5 {zip} methods.txt"),
]


def chosen_methods():
    only = os.environ.get("BENCH_METHODS", "").split()
    return [(name, how) for name, how in METHOD_ARCHIVES if not only or name in only]


def make_method_corpora():
    folder = os.path.join(CORPUS, "methods")
    os.makedirs(folder, exist_ok=True)
    tar = os.path.join(folder, "methods.tar")
    if not os.path.exists(tar):
        write_library_tar(tar, 100 << 20)
        os.truncate(tar, 100 << 20)
    text = os.path.join(folder, "methods.txt")
    if not os.path.exists(text):
        write_mixed_text(text, 100 << 20)
    sys.path.insert(0, os.path.join(ROOT, "tests", "fixtures", "zip"))
    import methods
    for name, how in chosen_methods():
        path = os.path.join(folder, name + ".zip")
        if os.path.exists(path):
            continue
        if isinstance(how, str):
            sh("cd '%s' && %s >/dev/null" % (folder, how.format(zip=name + ".zip")))
        else:
            with open(tar, "rb") as f:
                data = f.read()
            with tempfile.TemporaryDirectory(dir=folder) as work:
                archive = methods.crafted(how[0], {"methods.tar": data}, work, level=how[1])
            with open(path, "wb") as f:
                f.write(archive)
    return folder


def bench_methods(folders):
    """Extracting the 100 MB member of each method, as a ratio to 7z x; a tool
    that cannot read a method shows n/a."""
    folder = make_method_corpora()
    print("\nmethods: extracting one 100 MB member, median of %d runs, time as a ratio to 7z x "
          "(lower is faster), peak RSS in MiB" % REPS)
    print("%-10s %8s %8s %8s %8s %10s   %s" % ("method", "kvunzip", "7z", "unzip", "bsdtar", "kvunzip s",
                                              "peak MiB (kvunzip/7z/unzip/bsdtar)"))
    seconds = {}
    for name, _ in chosen_methods():
        q = "'%s'" % os.path.join(folder, name + ".zip")
        probes = {"kvunzip": "'%s' '%s' test %s" % (DRIVER, LIB, q), "7z": "7z t %s" % q,
                  "unzip": "unzip -tq %s" % q, "bsdtar": "bsdtar -xOf %s > /dev/null" % q}
        commands = {"kvunzip": "'%s' '%s' extract %s {dest}" % (DRIVER, LIB, q), "7z": "7z x -y -o{dest} %s" % q,
                    "unzip": "unzip -qo %s -d {dest}" % q, "bsdtar": "bsdtar -xf %s -C {dest}" % q}
        readers = [t for t in commands if subprocess.run(probes[t], shell=True, stdout=subprocess.DEVNULL,
                                                         stderr=subprocess.DEVNULL).returncode == 0]
        row = measure_side_by_side([(t, commands[t]) for t in readers], folders)
        seconds[name] = row.get("kvunzip", (0, 0))[0]
        base = row["7z"][0] if "7z" in row else None
        cells = ["%8.2f" % (row[t][0] / base) if t in row and base else "%8s" % "n/a" for t in commands]
        print("%-10s %s %10.2f   %s" % (name, " ".join(cells), seconds[name],
                                       "/".join("%.0f" % (row[t][1] / 1024) if t in row else "-" for t in commands)))
        sys.stdout.flush()
    if seconds.get("deflate") and seconds.get("deflate64"):
        print("kvunzip Deflate64 / deflate on the same data: %.2f" % (seconds["deflate64"] / seconds["deflate"]))


def make_corpora():
    os.makedirs(CORPUS, exist_ok=True)
    rng = random.Random(42)
    words = open("/usr/share/dict/words").read().split() if os.path.exists("/usr/share/dict/words") else \
        ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa", "lambda", "omega"]
    small_zip = os.path.join(CORPUS, "small.zip")
    if not os.path.exists(small_zip):
        src = os.path.join(CORPUS, "small")
        for i in range(20000):
            d = os.path.join(src, "d%03d" % (i // 200))
            os.makedirs(d, exist_ok=True)
            n = rng.randint(200, 8000)
            text = " ".join(rng.choice(words) for _ in range(n // 6))
            with open(os.path.join(d, "f%05d.txt" % i), "w") as f:
                f.write(text)
        sh("cd '%s' && zip -q -r -6 small.zip small" % CORPUS)
        shutil.rmtree(src)
    large_zip = os.path.join(CORPUS, "large.zip")
    if not os.path.exists(large_zip):
        tar = os.path.join(CORPUS, "large.tar")
        write_library_tar(tar, 200 << 20)
        sh("cd '%s' && zip -q -6 large.zip large.tar" % CORPUS)
        os.remove(tar)
    random_zip = os.path.join(CORPUS, "random.zip")
    if not os.path.exists(random_zip):
        sh("cd '%s' && head -c 100000000 /dev/urandom > random.bin && zip -q -6 random.zip random.bin && rm random.bin"
           % CORPUS)
    stored_zip = os.path.join(CORPUS, "stored.zip")
    if not os.path.exists(stored_zip):
        sh("cd '%s' && head -c 100000000 /dev/urandom > stored.bin && zip -q -0 stored.zip stored.bin && rm stored.bin"
           % CORPUS)
    for count, name in [(100000, "tiny.zip"), (25000, "tiny25k.zip")]:
        path = os.path.join(CORPUS, name)
        if not os.path.exists(path):
            with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
                for i in range(count):
                    z.writestr("t/%03d/%06d.txt" % (i // 1000, i), "member %d\n" % i)


def run_once(cmd, setup=None):
    """Wall time and peak RSS (KiB) of one run of a command; setup, when
    given, returns the destination folder that {dest} in cmd stands for.

    Peak memory comes from /usr/bin/time (%M): a child forked from this
    Python process would inherit Python's own high-water mark."""
    if setup:
        cmd = cmd.replace("{dest}", "'%s'" % setup())
    report = os.path.join(OUT, "time.txt")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", cmd],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if proc.returncode not in (0, 1):
        raise RuntimeError("command failed (%s): %s" % (proc.returncode, cmd))
    return elapsed, int(open(report).read().split()[-1])


def measure_side_by_side(commands, setup=None):
    """Runs the tools in turn, REPS rounds, so that a change in the machine's
    load hits every tool alike. Returns {tool: (median seconds, peak KiB)}."""
    samples = {tool: [] for tool, _ in commands}
    for _ in range(REPS):
        for tool, cmd in commands:
            samples[tool].append(run_once(cmd, setup))
    return {tool: (statistics.median(t for t, _ in s), max(m for _, m in s)) for tool, s in samples.items()}


def measure(cmd, setup=None):
    runs = [run_once(cmd, setup) for _ in range(REPS)]
    return statistics.median(t for t, _ in runs), max(m for _, m in runs)


class FreshFolders:
    """A new, empty destination folder for every extraction run.

    Nothing is deleted between runs: ext4 without a journal (this machine's
    disk) skips inodes freed in the last 30 s when it allocates new ones,
    checking each on disk, so extracting right after deleting a tree costs
    many times more than extracting into a new folder, and the deletion
    would be charged to whichever tool runs next. The folders go at the end
    of the run; the next run waits out that window before it starts."""

    STAMP = os.path.join(OUT, "cleaned-at")
    WINDOW = 35

    def __init__(self):
        self.count = 0
        os.makedirs(WORK, exist_ok=True)
        if os.path.exists(self.STAMP):
            wait = self.WINDOW - (time.time() - os.path.getmtime(self.STAMP))
            if wait > 0:
                time.sleep(wait)

    def __call__(self):
        self.count += 1
        path = os.path.join(WORK, "run%04d" % self.count)
        if os.path.exists(path):
            subprocess.run(["chmod", "-R", "u+rwx", path], stderr=subprocess.DEVNULL)
            subprocess.run(["rm", "-rf", path], check=True)
        os.makedirs(path)
        subprocess.run(["sync"])
        return path

    def clean(self):
        subprocess.run(["chmod", "-R", "u+rwx", WORK], stderr=subprocess.DEVNULL)
        shutil.rmtree(WORK, ignore_errors=True)
        open(self.STAMP, "w").close()


def tools(zip_path):
    q = "'%s'" % zip_path
    d = "{dest}"
    ours = "'%s' '%s'" % (DRIVER, LIB)
    return {
        "list": [
            ("kvunzip", "%s list %s" % (ours, q)),
            ("unzip", "unzip -l %s" % q),
            ("7z", "7z l %s" % q),
            ("bsdtar", "bsdtar -tvf %s" % q),
        ],
        "test": [
            ("kvunzip", "%s test %s" % (ours, q)),
            ("unzip", "unzip -tq %s" % q),
            ("7z", "7z t %s" % q),
            ("bsdtar", "bsdtar -xOf %s > /dev/null" % q),
        ],
        "extract": [
            ("kvunzip", "%s extract %s %s" % (ours, q, d)),
            ("unzip", "unzip -qo %s -d %s" % (q, d)),
            ("7z", "7z x -y -o%s %s" % (d, q)),
            ("bsdtar", "bsdtar -xf %s -C %s" % (q, d)),
        ],
    }


def main():
    build_tools()
    only = os.environ.get("BENCH_CORPORA", "small large random stored tiny each").split()
    if set(only) - {"methods"}:
        make_corpora()
    folders = FreshFolders()
    corpora = [c for c in ["small", "large", "random", "stored", "tiny"] if c in only]
    if corpora:
        print("kvunzip against unzip 6.0, 7-Zip, bsdtar: median of %d runs, time as a ratio to unzip "
              "(lower is faster), peak RSS in MiB" % REPS)
        print("%-8s %-8s %10s %10s %10s %10s   %s" % ("corpus", "action", "kvunzip", "unzip", "7z", "bsdtar",
                                                      "peak MiB (kvunzip/unzip/7z/bsdtar)"))
    results = {}
    for corpus in corpora:
        zip_path = os.path.join(CORPUS, corpus + ".zip")
        for action, commands in tools(zip_path).items():
            row = measure_side_by_side(commands, folders if action == "extract" else None)
            base = row["unzip"][0]
            results[(corpus, action)] = row
            print("%-8s %-8s %10.2f %10.2f %10.2f %10.2f   %s" % (
                corpus, action, row["kvunzip"][0] / base, 1.0, row["7z"][0] / base, row["bsdtar"][0] / base,
                "/".join("%.0f" % (row[t][1] / 1024) for t in ["kvunzip", "unzip", "7z", "bsdtar"])))
            sys.stdout.flush()
    if "methods" in only:
        bench_methods(folders)
    # Member by member, as the wizard extracts: time per member should not grow with the count.
    if "each" not in only:
        folders.clean()
        return
    print("\nrecord by index + extract, one call each (the wizard's way):")
    for name, count in [("tiny25k", 25000), ("tiny", 100000)]:
        zip_path = os.path.join(CORPUS, name + ".zip")
        t, peak = measure("'%s' '%s' each '%s' {dest}" % (DRIVER, LIB, zip_path), folders)
        print("  %7d members: %.2f s, %.1f us per member, peak %.0f MiB" % (count, t, t / count * 1e6, peak / 1024))
    folders.clean()


if __name__ == "__main__":
    main()
