"""--help and --version of every Python script of the project, called
before the script does anything else:

    sys.path.insert(0, <the scripts/ folder>)
    import scripthelp
    scripthelp.handle(__doc__)

--help anywhere among the arguments (before a "--") prints the script's
docstring, its usage, on standard output; --version prints its name, the
release and the commit (scripts/version).  Either ends the script with
status 0: nothing is run or written.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def handle(doc):
    for arg in sys.argv[1:]:
        if arg == "--":
            break
        if arg in ("-h", "--help"):
            sys.stdout.write(doc.strip("\n") + "\n")
            sys.exit(0)
        if arg == "--version":
            version = subprocess.run([os.path.join(HERE, "version")], capture_output=True, text=True,
                                     check=True).stdout.strip()
            print(os.path.basename(sys.argv[0]), version)
            sys.exit(0)


def exit_on_signals():
    """SIGTERM and SIGHUP end the script as Ctrl-C does, by an exception,
    so that its finally blocks run and remove its temporary folders."""
    import signal

    def leave(signum, frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, leave)
