#!/usr/bin/env python3
"""A local HTTPS server for the update check's tests: https_test_server.py CERT KEY
Prints "<port> <pid>" on one line, then serves until killed:
  /version.json  a version file          /big      a body above the client's cap
  /missing       404                     /slow     answers after 5 s
  /to-http       a redirect to plain HTTP
"""
import http.server
import os
import ssl
import sys
import time

VERSION = b'{"zttarn": {"version": "1.3.0", "note": "Faster fit"}, "ztkeld": {"version": "0.57.0"}}'


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/version.json":
            agent = self.headers.get("User-Agent", "")
            self.send(200, VERSION, [("X-Seen-Agent", agent)])
        elif self.path == "/big":
            self.send(200, b"x" * (1 << 20))
        elif self.path == "/slow":
            time.sleep(5)
            self.send(200, VERSION)
        elif self.path == "/to-http":
            self.send(302, b"", [("Location", f"http://127.0.0.1:{self.server.server_port}/version.json")])
        else:
            self.send(404, b"no such file")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes are what some tests want


def main():
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_port, os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
