"""The web tests' checks: each printed as it is made, a failure remembered,
and the script's status from them at the end. Safe to call from the threads
that drive several browsers at once."""
import sys
import threading

failures = []
print_lock = threading.Lock()


def check(ok, what):
    with print_lock:
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            failures.append(what)
    return ok


def finish():
    """Ends the script: status 1 if any check failed."""
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("every check passed")
