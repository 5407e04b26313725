#!/usr/bin/env python3
"""A small update web server for the tests and the download benchmark.

Serves the files below --root with Content-Length and Last-Modified (the file's time).
A path may start with one of these prefixes, which are removed before the file is looked up:
  /auth/        demands Basic authentication with --user and --password
  /slow/        sends the body in small pieces with a pause between them (for Cancel)
  /nolm/        leaves out the Last-Modified header
  /nolen/       leaves out Content-Length and ends the body by closing the connection
  /status/NNN/  answers with status NNN and a small HTML error page
  /short/       announces the whole length, sends half the body and closes the connection
  /redirect/    answers 302 with the rest of the path on this same server
  /redirectaway/ answers 302 with the rest of the path on "localhost" (another host name
                for the same server, so a request that followed it shows in the log)
  /echo         answers with the request itself (method, path, chosen headers, body)
Hostile modes, for the limits of the client:
  /trickle/     sends the body 8 bytes at a time, a quarter of a second apart (32 bytes/s)
  /endless/     sends the file over and over without end (no Content-Length), as fast as
                the client takes it
  /close/       reads the request and closes the connection without answering
  /bigheader/   answers 200 with a 10 MB header before the body
  /loop/        answers 302 with its own path, for ever
  /badgzip/     says the body is gzip-compressed and sends bytes that are not
Every request is appended to --log as one JSON line. The chosen port (free, picked by the
system) is printed on the first line of standard output as "PORT n".
"""
import argparse
import base64
import email.utils
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


# The prefixes that only switch a way of answering on; the others act at once (see above).
MODES = ("auth", "slow", "nolm", "nolen", "short", "trickle", "endless", "bigheader", "badgzip")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestUpdateServer/1.0"
    # Headers and body go out as two writes; with Nagle's algorithm the body of a second
    # request on a kept-alive connection waits for the client's delayed ACK (40 ms and more),
    # which a real web server does not make its clients wait.
    disable_nagle_algorithm = True
    log_lock = threading.Lock()

    def log_message(self, fmt, *args):
        pass

    def record(self, body=b""):
        entry = {
            "method": self.command,
            "path": self.path,
            "pragma": self.headers.get("Pragma", ""),
            "cacheControl": self.headers.get("Cache-Control", ""),
            "contentType": self.headers.get("Content-Type", ""),
            "authorization": self.headers.get("Authorization", ""),
            "userAgent": self.headers.get("User-Agent", ""),
            "body": body.decode("latin-1"),
        }
        if self.server.log_path:
            with Handler.log_lock, open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def send_small(self, status, body, content_type="text/html", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        body = self.read_body()
        self.record(body)
        path = urllib.parse.urlsplit(self.path).path
        path = urllib.parse.unquote(path, encoding="latin-1")
        if path.startswith("/echo"):
            text = "%s %s\nPragma: %s\nContent-Type: %s\nBody: %s\n" % (
                self.command, self.path, self.headers.get("Pragma", ""),
                self.headers.get("Content-Type", ""), body.decode("latin-1"))
            return self.send_small(200, text.encode("latin-1"), "text/plain")

        modes = set()
        while True:
            flag = path.split("/", 2)[1] if path.count("/") >= 2 else ""
            if flag in MODES:
                modes.add(flag)
                path = path[len(flag) + 1:]
            elif path.startswith("/close/"):
                self.close_connection = True
                return
            elif path.startswith("/loop/"):
                return self.send_small(302, b"<html><body>moved</body></html>", extra={"Location": self.path})
            elif path.startswith("/redirect/") or path.startswith("/redirectaway/"):
                rest = path.split("/", 2)[2]
                host = "" if path.startswith("/redirect/") else \
                    "http://localhost:%d" % self.server.server_address[1]
                query = urllib.parse.urlsplit(self.path).query
                location = host + "/" + rest + ("?" + query if query else "")
                return self.send_small(302, b"<html><body>moved</body></html>", extra={"Location": location})
            elif path.startswith("/status/"):
                code = int(path.split("/")[2])
                return self.send_small(code, b"<html><body>error %d</body></html>" % code)
            else:
                break
        auth, slow, nolm, nolen, short, trickle, endless, bigheader, badgzip = (m in modes for m in MODES)

        if auth:
            expected = "Basic " + base64.b64encode(
                ("%s:%s" % (self.server.user, self.server.password)).encode()).decode()
            if self.headers.get("Authorization", "") != expected:
                return self.send_small(401, b"<html><body>denied</body></html>",
                                       extra={"WWW-Authenticate": 'Basic realm="updates"'})

        local = os.path.join(self.server.root, path.lstrip("/"))
        if not os.path.isfile(local):
            return self.send_small(404, b"<html><body>not found</body></html>")

        size = os.path.getsize(local)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if bigheader:
            self.send_header("X-Padding", "p" * (10 * 1024 * 1024))
        if badgzip:
            self.send_header("Content-Encoding", "gzip")
        if endless:
            return self.send_endless(local)
        if nolen:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        if not nolm:
            self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(local), usegmt=True))
        self.end_headers()
        if self.command == "HEAD":
            return
        with open(local, "rb") as f:
            if short:
                self.wfile.write(f.read(size // 2))
                self.wfile.flush()
                self.close_connection = True
                return
            if trickle:
                return self.send_trickle(f)
            if badgzip:
                junk = b"\x1f\x8b not gzip at all " * (size // 24 + 1)
                self.wfile.write(junk[:size])
                return
            if slow:
                while True:
                    piece = f.read(16 * 1024)
                    if not piece:
                        break
                    self.wfile.write(piece)
                    self.wfile.flush()
                    time.sleep(0.02)
            else:
                self.wfile.flush()
                try:
                    self.connection.sendfile(f)
                except (BrokenPipeError, ConnectionResetError):
                    pass

    def send_trickle(self, f):
        try:
            while True:
                piece = f.read(8)
                if not piece:
                    break
                self.wfile.write(piece)
                self.wfile.flush()
                time.sleep(0.25)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_endless(self, local):
        self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        with open(local, "rb") as f:
            piece = f.read() or b"x"
        piece = piece * max(1, (64 * 1024) // len(piece))
        try:
            while True:
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass

    do_GET = handle_any
    do_POST = handle_any
    do_HEAD = handle_any
    do_PUT = handle_any


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--log", default="")
    ap.add_argument("--user", default="norvix")
    ap.add_argument("--password", default="tolbun")
    args = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = args.root
    server.log_path = args.log
    server.user = args.user
    server.password = args.password
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
