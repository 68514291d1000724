"""A FUSE folder whose files stall: the stalled disk the video helper's deadline is for.

Usage: stalling_fs.py VIDEO MOUNTPOINT. Mounted, it writes "mounted" on standard output, and as a
stall begins what it holds up: "opening", "looking" or "reading". Each file stalls one step until
standard input closes:
  open.mkv   opening it           stat.mkv   looking at it (its attributes)
  read.mkv   reading its bytes    video.mkv  nothing: VIDEO's bytes as they are
"""
import errno
import stat
import sys
import threading

from fusepy import FUSE, FuseOSError, Operations

released = threading.Event()


def wait_for_release(step):
    print(step, flush=True)
    # Until the test is done with the folder: far longer than any deadline under test.
    released.wait(120)


class StallingFolder(Operations):
    def __init__(self, video):
        with open(video, "rb") as file:
            self.video = file.read()

    def init(self, path):
        print("mounted", flush=True)

    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        if path not in ("/open.mkv", "/stat.mkv", "/read.mkv", "/video.mkv"):
            raise FuseOSError(errno.ENOENT)
        if path == "/stat.mkv":
            wait_for_release("looking")
        return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(self.video)}

    def readdir(self, path, fh):
        return [".", "..", "open.mkv", "stat.mkv", "read.mkv", "video.mkv"]

    def open(self, path, flags):
        if path == "/open.mkv":
            wait_for_release("opening")
        return 0

    def read(self, path, size, offset, fh):
        if path == "/read.mkv":
            wait_for_release("reading")
        return self.video[offset:offset + size]


def release_when_input_closes():
    sys.stdin.buffer.read()
    released.set()


if __name__ == "__main__":
    threading.Thread(target=release_when_input_closes, daemon=True).start()
    # Attributes are asked for again each time, so that a stalled one stays stalled.
    FUSE(StallingFolder(sys.argv[1]), sys.argv[2], foreground=True, attr_timeout=0,
         entry_timeout=0, direct_io=True)
