#!/usr/bin/python3
"""A hostile FTP server on 127.0.0.1 for the transfer-limit tests.

It serves the files of --root to USER:PASSWORD as an ordinary server does,
except for two kinds of name, which have no size (SIZE is refused): RETR of
"endless.*" sends data without end, and RETR of "drip.*" sends a two-byte
line every 0.9 s (always just fast enough for a low-speed limit). --listing
makes the listing of every folder endless or dripping the same way. It binds a port of the system's choice and prints
"serving 127.0.0.1 PORT" once it listens.
"""

import argparse
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

CHUNK = b"0123456789abcde\n" * 4096  # 64 KiB of short lines


class EndlessProducer:
    def more(self):
        return CHUNK


class DripProducer:
    # Blocks this connection's own thread only (one thread per client).
    def more(self):
        time.sleep(0.9)
        return b"x\n"


PRODUCERS = {"endless": EndlessProducer, "drip": DripProducer}


def kind_of(path):
    """ "endless" for .../endless.csv: a key of PRODUCERS or another name."""
    return os.path.splitext(os.path.basename(path))[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--account", required=True, help="USER:PASSWORD")
    parser.add_argument("--listing", choices=["normal"] + sorted(PRODUCERS), default="normal")
    args = parser.parse_args()

    user, _, password = args.account.partition(":")
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, args.root, perm="elr")

    class Handler(FTPHandler):
        auth_failed_timeout = 0

        # No size for the hostile names: a client stops at a size it was told.
        def ftp_SIZE(self, path):
            if kind_of(path) in PRODUCERS:
                self.respond("502 Command not implemented.")
                return None
            return super().ftp_SIZE(path)

        def ftp_RETR(self, file):
            kind = kind_of(file)
            if kind not in PRODUCERS:
                return super().ftp_RETR(file)
            self.push_dtp_data(PRODUCERS[kind](), isproducer=True, cmd="RETR")
            return file

        def ftp_NLST(self, path):
            if args.listing == "normal":
                return super().ftp_NLST(path)
            self.push_dtp_data(PRODUCERS[args.listing](), isproducer=True, cmd="NLST")
            return path

        ftp_LIST = ftp_NLST

    Handler.authorizer = authorizer
    server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
    print("serving 127.0.0.1", server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
