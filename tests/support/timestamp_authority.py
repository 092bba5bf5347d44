#!/usr/bin/env python3
"""A time-stamp authority for the tests: RFC 3161 over HTTP on the loopback interface.

usage: timestamp_authority.py FOLDER

FOLDER holds tsa.cnf, an openssl configuration with one time-stamp section per authority.
The server listens on 127.0.0.1 at a port the system chooses, prints that port on a line of
its own, and answers POST requests of type application/timestamp-query:

  /NAME          the reply `openssl ts -reply` makes with the section NAME of tsa.cnf
  /wrong-nonce   the reply of the section "good" to the request with its nonce changed
  /resigned/NAME the reply of the section "good" with its token signed again, by
                 `openssl cms -sign`, with the certificate and key of the section NAME:
                 a certificate that `openssl ts -reply` refuses to sign with
  /http-error    HTTP status 503
  /not-a-reply   status 200 and a body that is no time-stamp reply
  /silent        no answer at all; the connection is held until the client goes

Every request is kept as FOLDER/requests/N.tsq. The server stops when its standard input
ends (the test that started it is gone) and after ten minutes at most.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

MAX_REQUEST_BYTES = 64 * 1024
SILENT_HOLD_SECONDS = 30
LIFETIME_SECONDS = 600


def element(data, position):
    """The tag, the start of the content and the end of the DER element at position."""
    tag = data[position]
    first = data[position + 1]
    position += 2
    if first & 0x80:
        count = first & 0x7F
        length = int.from_bytes(data[position:position + count], "big")
        position += count
    else:
        length = first
    return tag, position, position + length


def encoded(tag, content):
    """One DER element."""
    if len(content) < 0x80:
        return bytes([tag, len(content)]) + content
    length = len(content).to_bytes((len(content).bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(length)]) + length + content


def section_values(config, section):
    values = {}
    current = None
    with open(config) as handle:
        for line in handle:
            line = line.strip()
            if line.startswith("["):
                current = line.strip("[] ")
            elif current == section and "=" in line:
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
    return values


def with_other_nonce(request):
    """The request with the last byte of its nonce (its second INTEGER) changed."""
    _, position, end = element(request, 0)
    integers = 0
    while position < end:
        tag, start, stop = element(request, position)
        if tag == 0x02:
            integers += 1
            if integers == 2:
                changed = bytearray(request)
                changed[stop - 1] ^= 0x01
                return bytes(changed)
        position = stop
    raise ValueError("the request has no nonce")


class Authority(http.server.BaseHTTPRequestHandler):
    folder = ""
    sections = ()
    counter = 0
    lock = threading.Lock()

    def log_message(self, format, *args):
        pass

    def answer(self, status, body=b"", content_type="application/timestamp-reply"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length <= 0 or length > MAX_REQUEST_BYTES:
            return self.answer(413, content_type="text/plain")
        request = self.rfile.read(length)
        with Authority.lock:
            Authority.counter += 1
            number = Authority.counter
        with open(os.path.join(self.folder, "requests", "%d.tsq" % number), "wb") as out:
            out.write(request)
        if self.headers.get("Content-Type") != "application/timestamp-query":
            return self.answer(415, content_type="text/plain")

        path = self.path
        if path == "/http-error":
            return self.answer(503, content_type="text/plain")
        if path == "/not-a-reply":
            return self.answer(200, b"this is not a time-stamp reply")
        if path == "/silent":
            deadline = time.monotonic() + SILENT_HOLD_SECONDS
            self.connection.settimeout(1)
            while time.monotonic() < deadline:
                try:
                    if not self.connection.recv(1):
                        break
                except OSError as error:
                    if not isinstance(error, TimeoutError):
                        break
            self.close_connection = True
            return None
        section = path.lstrip("/")
        resigner = None
        if path == "/wrong-nonce":
            section = "good"
            request = with_other_nonce(request)
        elif path.startswith("/resigned/"):
            section, resigner = "good", path[len("/resigned/"):]
            if resigner not in self.sections:
                return self.answer(404, content_type="text/plain")
        if section not in self.sections:
            return self.answer(404, content_type="text/plain")

        config = os.path.join(self.folder, "tsa.cnf")
        with tempfile.TemporaryDirectory() as work:
            def run(*arguments):
                result = subprocess.run(["openssl"] + list(arguments), capture_output=True, timeout=20)
                if result.returncode != 0:
                    sys.stderr.write(result.stderr.decode(errors="replace"))
                return result.returncode == 0

            def path_of(name, content=None):
                target = os.path.join(work, name)
                if content is not None:
                    with open(target, "wb") as out:
                        out.write(content)
                return target

            reply = path_of("reply.tsr")
            if not run("ts", "-reply", "-config", config, "-section", section,
                       "-queryfile", path_of("request.tsq", request), "-out", reply):
                return self.answer(500, content_type="text/plain")
            if resigner is not None:
                values = section_values(config, resigner)
                token, info, signed = path_of("token.der"), path_of("info.der"), path_of("signed.der")
                if not (run("ts", "-reply", "-in", reply, "-token_out", "-out", token)
                        and run("cms", "-verify", "-noverify", "-inform", "DER", "-in", token, "-out", info)
                        and run("cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-md", "sha256",
                                "-econtent_type", "1.2.840.113549.1.9.16.1.4", "-signer", values["signer_cert"],
                                "-inkey", values["signer_key"], "-in", info, "-outform", "DER", "-out", signed)):
                    return self.answer(500, content_type="text/plain")
                with open(signed, "rb") as handle:
                    granted = encoded(0x30, encoded(0x02, b"\x00"))
                    return self.answer(200, encoded(0x30, granted + handle.read()))
            with open(reply, "rb") as handle:
                return self.answer(200, handle.read())


def main(folder):
    sections = []
    with open(os.path.join(folder, "tsa.cnf")) as config:
        for line in config:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                sections.append(line[1:-1].strip())
    os.makedirs(os.path.join(folder, "requests"), exist_ok=True)
    Authority.folder = folder
    Authority.sections = tuple(sections)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Authority)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)

    def stop_when_input_ends():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=stop_when_input_ends, daemon=True).start()
    lifetime = threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0))
    lifetime.daemon = True
    lifetime.start()
    server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: timestamp_authority.py FOLDER", file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
