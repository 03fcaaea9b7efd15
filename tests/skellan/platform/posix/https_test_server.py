#!/usr/bin/env python3
"""A small HTTPS server for the HTTP client's tests, on 127.0.0.1 only.

Usage: https_test_server.py SCRATCH_DIR

Makes a test CA and certificates in SCRATCH_DIR (ca.pem is the CA to
trust; the same helper as the WebSocket test server), then prints one line
"PORTS <main> <tls11> <wronghost> <plain>" and serves until its standard
input closes (or ten minutes pass). Paths on every port:
  /fixed/N       200 with N bytes (byte i is i % 251); HEAD sends no body
  /404           404 with the body "no such page"
  /gzip          200, gzip-encoded whatever the request asked for
  /redirect/N    302 to /redirect/N-1; /redirect/0 answers "landed"
  /to-plain      302 to the same path on the plain port
  /stall         a head promising 100 bytes, 10 bytes, then silence
  /trickle       a head promising 400 bytes, one byte every 20 ms
  /echo          the method, the request's header lines and its body
  /repeats       two "X-Multi" headers and a "Set-Cookie" between them
  /file?name=X&drop=N  3 MiB with the ETag set for X ("e1" at first);
                 Range and If-Range honoured; the first answer for X
                 closes the connection after N body bytes
  /set-etag?name=X&etag=E  changes the ETag of X
  /repos/O/R/releases/latest  a release "v0.4.0", when the request carries
                 the release check's three headers (else 400)
  /stats         X-Requests: requests so far (not counting /stats)
"""
import gzip
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ws_test_server import make_certificates  # noqa: E402

FILE_SIZE = 3 * 1024 * 1024
counter_lock = threading.Lock()
requests = 0
plain_port = 0
etags = {}
dropped = set()


def pattern(start, end):
    return bytes(i % 251 for i in range(start, end))


FILE_BODY = pattern(0, FILE_SIZE)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def count(self):
        global requests
        if not self.path.startswith("/stats"):
            with counter_lock:
                requests += 1

    def reply(self, status, body, headers=(), send_body=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body and self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        self.do_GET()

    def do_GET(self):
        self.count()
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        try:
            if path == "/stats":
                self.reply(200, b"", [("X-Requests", str(requests))])
            elif path.startswith("/fixed/"):
                self.reply(200, pattern(0, int(path[7:])))
            elif path == "/404":
                self.reply(404, b"no such page")
            elif path == "/gzip":
                self.reply(200, gzip.compress(b"hello gzip " * 20), [("Content-Encoding", "gzip")])
            elif path.startswith("/redirect/"):
                n = int(path[10:])
                if n == 0:
                    self.reply(200, b"landed")
                else:
                    self.reply(302, b"moved", [("Location", "/redirect/%d" % (n - 1))])
            elif path == "/to-plain":
                self.reply(302, b"", [("Location", "http://127.0.0.1:%d/fixed/5" % plain_port)])
            elif path == "/stall":
                self.send_response(200)
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                time.sleep(3)
            elif path == "/trickle":
                self.send_response(200)
                self.send_header("Content-Length", "400")
                self.end_headers()
                self.wfile.flush()
                for _ in range(400):
                    self.wfile.write(b"t")
                    self.wfile.flush()
                    time.sleep(0.02)
            elif path == "/echo":
                lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
                self.reply(200, (self.command + "\n" + lines + "\n").encode() + body)
            elif path == "/repeats":
                self.send_response(200)
                self.send_header("X-Multi", "a")
                self.send_header("Set-Cookie", "k=v")
                self.send_header("X-Multi", "b")
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif path == "/set-etag":
                etags[query["name"]] = query["etag"]
                self.reply(200, b"")
            elif path.startswith("/repos/") and path.endswith("/releases/latest"):
                wanted = (self.headers.get("User-Agent") == "Quistal/v0.1.0-rc.1-0-dirty"
                          and self.headers.get("Accept") == "application/vnd.github+json"
                          and self.headers.get("X-GitHub-Api-Version") == "2026-03-10")
                release = b'{"tag_name":"v0.4.0","html_url":"https://github.com/o/r/releases/tag/v0.4.0"}'
                self.reply(200 if wanted else 400, release if wanted else b"missing headers")
            elif path == "/file":
                self.serve_file(query)
            else:
                self.reply(400, b"unknown path")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def serve_file(self, query):
        name = query.get("name", "")
        etag = '"%s"' % etags.get(name, "e1")
        drop = 0
        if name not in dropped:
            dropped.add(name)
            drop = int(query.get("drop", "0"))
        start = 0
        ranged = self.headers.get("Range")
        if ranged and self.headers.get("If-Range", etag) == etag and ranged.startswith("bytes=") and ranged.endswith("-"):
            start = int(ranged[6:-1])
        if start >= FILE_SIZE and ranged:
            self.reply(416, b"", [("Content-Range", "bytes */%d" % FILE_SIZE), ("ETag", etag)])
            return
        body = FILE_BODY[start:]
        self.send_response(206 if start else 200)
        self.send_header("ETag", etag)
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, FILE_SIZE - 1, FILE_SIZE))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if drop:
            self.wfile.write(body[:drop])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(body)


class Server(ThreadingHTTPServer):
    daemon_threads = True


def tls_server(folder, name, low, high, legacy=False):
    server = Server(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    if legacy:
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
    ctx.minimum_version = low
    ctx.maximum_version = high
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    return server


def main(folder):
    global plain_port
    make_certificates(folder)
    v = ssl.TLSVersion
    servers = [tls_server(folder, "server", v.TLSv1_2, v.MAXIMUM_SUPPORTED),
               tls_server(folder, "server", v.TLSv1_1, v.TLSv1_1, legacy=True),
               tls_server(folder, "other", v.TLSv1_2, v.MAXIMUM_SUPPORTED),
               Server(("127.0.0.1", 0), Handler)]
    plain_port = servers[3].server_address[1]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORTS " + " ".join(str(s.server_address[1]) for s in servers), flush=True)
    reader = threading.Thread(target=sys.stdin.buffer.read, daemon=True)
    reader.start()
    reader.join(600)
    os._exit(0)


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore")
    main(sys.argv[1])
