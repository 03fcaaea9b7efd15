#!/usr/bin/env python3
"""A small TLS WebSocket server for the client's tests, on 127.0.0.1 only.

Usage: ws_test_server.py SCRATCH_DIR

Makes a test CA and server certificates in SCRATCH_DIR with the openssl
command (ca.pem is the CA to trust), then listens on five ports and prints
one line "PORTS <main> <tls12> <tls11> <wronghost> <plain>":
  main       TLS 1.2 or 1.3, certificate for 127.0.0.1 and localhost
  tls12      TLS 1.2 only, same certificate
  tls11      TLS 1.1 only (the client must refuse it)
  wronghost  a valid certificate, but for the name other.test

The request path picks the behaviour (see `serve`). "/stats" answers 200
with X-Requests (requests before it, /stats not counted) and X-Last-Session
(what the last WebSocket session received: "text:N", "binary:N",
"close:CODE:REASON", comma-separated). The server ends when its standard
input closes or after ten minutes. A fifth port, printed last, serves the
same paths without TLS.
"""
import asyncio
import base64
import hashlib
import os
import ssl
import struct
import subprocess
import sys

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
requests = 0
last_session = []


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
            "-out", "ca.pem", "-days", "2", "-subj", "/CN=Skellan Test CA", cwd=folder)
    for name, alt in (("server", "IP:127.0.0.1,DNS:localhost"), ("other", "DNS:other.test")):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
                "-out", name + ".csr", "-subj", "/CN=" + name, cwd=folder)
        with open(os.path.join(folder, name + ".ext"), "w") as ext:
            ext.write("subjectAltName=" + alt + "\nbasicConstraints=CA:FALSE\n")
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", name + ".pem", "-days", "2",
                "-extfile", name + ".ext", cwd=folder)


def context(folder, name, low, high, legacy=False):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    if legacy:
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
    ctx.minimum_version = low
    ctx.maximum_version = high
    return ctx


async def read_frame(reader):
    head = await reader.readexactly(2)
    fin, opcode = head[0] & 0x80, head[0] & 0x0F
    length = head[1] & 0x7F
    if length == 126:
        length = struct.unpack("!H", await reader.readexactly(2))[0]
    elif length == 127:
        length = struct.unpack("!Q", await reader.readexactly(8))[0]
    mask = await reader.readexactly(4) if head[1] & 0x80 else b"\0\0\0\0"
    data = await reader.readexactly(length)
    # Unmasked in one big-integer operation: a byte-by-byte loop over the
    # bulk messages kept the server busy for seconds on a loaded host.
    key = (mask * (length // 4 + 1))[:length]
    data = (int.from_bytes(data, "little") ^ int.from_bytes(key, "little")).to_bytes(length, "little")
    return bool(fin), opcode, data


async def read_message(writer, reader, record):
    """The next data message (opcode, bytes), or ("close", code, reason)."""
    opcode, parts = None, []
    while True:
        fin, op, data = await read_frame(reader)
        if op == 8:
            code = struct.unpack("!H", data[:2])[0] if len(data) >= 2 else 0
            return ("close", code, data[2:].decode("utf-8", "replace"))
        if op == 9:
            record.append("ping")
            send_frame(writer, 10, data)
            continue
        if op == 10:
            continue
        if op != 0:
            opcode = op
        parts.append(data)
        if fin:
            return (opcode, b"".join(parts))


def send_frame(writer, opcode, data, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    if len(data) < 126:
        head += bytes([len(data)])
    elif len(data) < 65536:
        head += bytes([126]) + struct.pack("!H", len(data))
    else:
        head += bytes([127]) + struct.pack("!Q", len(data))
    writer.write(head + data)


def send_fragmented(writer, opcode, data, piece):
    chunks = [data[i:i + piece] for i in range(0, len(data), piece)]
    for i, chunk in enumerate(chunks):
        send_frame(writer, opcode if i == 0 else 0, chunk, fin=i == len(chunks) - 1)


def send_close(writer, code, reason):
    send_frame(writer, 8, struct.pack("!H", code) + reason.encode())


async def session(reader, writer, path):
    """Receives until the client's close frame, recording what came."""
    global last_session
    record = []
    last_session = record
    if path == "/big":
        send_fragmented(writer, 2, bytes(range(256)) * 781 + bytes(64), 50000)
    elif path == "/over":
        send_fragmented(writer, 2, b"o" * 65537, 30000)
    elif path == "/invalid-utf8":
        send_frame(writer, 1, b"ok \xff\xfe")
    await writer.drain()
    closed_first = False
    while True:
        message = await read_message(writer, reader, record)
        if message[0] == "close":
            record.append("close:%d:%s" % (message[1], message[2]))
            if path in ("/over", "/no-close-reply"):
                await reader.read()  # never answers; waits for the client to go
                return
            if not closed_first:
                send_close(writer, 4000, "bye")
            await writer.drain()
            return
        opcode, data = message
        record.append("%s:%d" % ("text" if opcode == 1 else "binary", len(data)))
        if path == "/close-first" and not closed_first:
            closed_first = True
            send_close(writer, 4000, "bye")
        elif path.startswith("/echo") and not closed_first:
            send_frame(writer, opcode, data)
        else:
            # Nothing to send. A drain here would raise once the client has
            # ended the connection, and what it sent before its end (its
            # close frame too) would go unread.
            continue
        await writer.drain()


async def serve(reader, writer):
    global requests
    try:
        head = await reader.readuntil(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        path = lines[0].split(" ")[1]
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                name, value = line.split(":", 1)
                headers[name.strip().lower()] = value.strip()
        if path == "/stats":
            writer.write(("HTTP/1.1 200 OK\r\nX-Requests: %d\r\nX-Last-Session: %s\r\n"
                          "Content-Length: 0\r\n\r\n" % (requests, ",".join(last_session))).encode())
            await writer.drain()
            return
        requests += 1
        if path == "/silent":
            await reader.read()
            return
        if path.startswith("/status/"):
            status = path[len("/status/"):]
            extra = "Location: /echo\r\n" if status.startswith("3") else "Retry-After: 7\r\n"
            writer.write(("HTTP/1.1 %s Refused\r\n%sContent-Length: 0\r\n\r\n"
                          % (status, extra)).encode())
            await writer.drain()
            return
        accept = base64.b64encode(hashlib.sha1(headers["sec-websocket-key"].encode() + GUID)
                                  .digest()).decode()
        reply = ("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Accept: %s\r\n" % accept)
        if path.startswith("/protocol/"):
            reply += "Sec-WebSocket-Protocol: %s\r\n" % path[len("/protocol/"):]
        reply += "X-Offered: %s\r\n" % headers.get("sec-websocket-protocol", "")
        reply += "X-User-Agent: %s\r\n\r\n" % headers.get("user-agent", "")
        writer.write(reply.encode())
        await writer.drain()
        await session(reader, writer, path)
    except (asyncio.IncompleteReadError, ConnectionError, ssl.SSLError, OSError):
        pass
    finally:
        try:
            writer.close()
        except Exception:
            pass


async def main(folder):
    make_certificates(folder)
    v = ssl.TLSVersion
    contexts = [context(folder, "server", v.TLSv1_2, v.MAXIMUM_SUPPORTED),
                context(folder, "server", v.TLSv1_2, v.TLSv1_2),
                context(folder, "server", v.TLSv1_1, v.TLSv1_1, legacy=True),
                context(folder, "other", v.TLSv1_2, v.MAXIMUM_SUPPORTED)]
    servers = [await asyncio.start_server(serve, "127.0.0.1", 0, ssl=ctx) for ctx in contexts]
    servers.append(await asyncio.start_server(serve, "127.0.0.1", 0))
    ports = [s.sockets[0].getsockname()[1] for s in servers]
    print("PORTS " + " ".join(str(p) for p in ports), flush=True)
    loop = asyncio.get_running_loop()
    stdin_closed = loop.run_in_executor(None, sys.stdin.buffer.read)
    await asyncio.wait([stdin_closed], timeout=600)
    os._exit(0)


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore")
    asyncio.run(main(sys.argv[1]))
