#!/usr/bin/python3
"""UPnP root devices that misbehave on purpose, on loopback only.

Usage: hostileupnp.py MODE:UDN [MODE:UDN ...]

Answers every SSDP search for root devices that arrives on lo with one answer per device, whose LOCATION
points at this script's HTTP server on 127.0.0.1, and serves each device's description by its mode:
  endless   a 200 answer without length whose body never ends
  huge      a 200 answer announcing 100 MB, then sending them
  silent    the connection is accepted, the request read, and nothing is ever answered
  hijack    a well-formed description under the device's UDN whose model URL is 1 MB long
Prints "listening on http://127.0.0.1:PORT/" once both sockets are open, and "description N asked for"
for each request of the Nth device's description.
"""
import socket
import socketserver
import struct
import sys
import threading

GROUP = "239.255.255.250"
DEVICES = []  # (mode, udn)


def description(udn, model_url):
    return ("<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
            "<specVersion><major>1</major><minor>0</minor></specVersion>\n<device>\n"
            "<deviceType>urn:schemas-upnp-org:device:Basic:1</deviceType>\n"
            "<friendlyName>Hostile</friendlyName><manufacturer>Hostile</manufacturer>\n"
            "<modelName>Hostile</modelName><modelURL>%s</modelURL><UDN>%s</UDN>\n"
            "</device>\n</root>\n" % (model_url, udn)).encode()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        request = b""
        while b"\r\n\r\n" not in request and len(request) < 65536:
            data = conn.recv(4096)
            if not data:
                return
            request += data
        try:
            index = int(request.split(b" ")[1].strip(b"/"))
            mode, udn = DEVICES[index]
        except (IndexError, ValueError):
            conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            return
        print("description %d asked for" % index, flush=True)
        try:
            if mode == "silent":
                while conn.recv(4096):
                    pass
            elif mode == "endless":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<root>")
                chunk = b"<device>" * 8192
                while True:
                    conn.sendall(chunk)
            elif mode == "huge":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 104857600\r\n\r\n")
                chunk = b" " * 65536
                for _ in range(1600):
                    conn.sendall(chunk)
            elif mode == "hijack":
                body = description(udn, "http://" + "a" * (1 << 20) + "/")
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n" % len(body)
                             + body)
        except OSError:
            pass  # the client gave up, as it should


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def answer_searches():
    ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    ssdp.bind(("", 1900))
    ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1")))
    return ssdp


def serve_searches(ssdp, port):
    while True:
        data, sender = ssdp.recvfrom(65536)
        if not data.startswith(b"M-SEARCH") or not sender[0].startswith("127."):
            continue
        target = b""
        for line in data.split(b"\r\n"):
            if line.lower().startswith(b"st:"):
                target = line[3:].strip()
        if target not in (b"upnp:rootdevice", b"ssdp:all"):
            continue
        for index, (_, udn) in enumerate(DEVICES):
            ssdp.sendto(("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                         "LOCATION: http://127.0.0.1:%d/%d\r\nSERVER: Linux/6 UPnP/1.0 hostile/1\r\n"
                         "ST: upnp:rootdevice\r\nUSN: %s::upnp:rootdevice\r\n\r\n" % (port, index, udn)).encode(),
                        sender)


def main():
    for argument in sys.argv[1:]:
        mode, udn = argument.split(":", 1)
        DEVICES.append((mode, udn))
    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    ssdp = answer_searches()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("listening on http://127.0.0.1:%d/" % port, flush=True)
    serve_searches(ssdp, port)


if __name__ == "__main__":
    main()
