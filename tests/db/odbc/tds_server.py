#!/usr/bin/env python3
"""A stand-in for SQL Server that speaks just enough TDS for FreeTDS to log in.

It prints "PORT <n>" once listening on 127.0.0.1, and writes one JSON line per login to the
--log file (user, password and database as the driver sent them).

--mode refuse-login:        answers the login with "Login failed" and closes.
--mode silent-on-transaction: accepts the login, answers every batch with an empty DONE and
                             the first transaction request (the switch of autocommit that
                             begins a transaction), then never answers another (commit,
                             rollback, autocommit back on), like a server gone silent.
"""
import argparse
import json
import socket
import struct
import threading

PRELOGIN, LOGIN7, SQLBATCH, RPC, TRANSACTION, ATTENTION, REPLY = 0x12, 0x10, 0x01, 0x03, 0x0E, 0x06, 0x04


def read_message(conn):
    """One TDS message (all its packets): (type, payload), or (None, None) at the end."""
    payload = b""
    while True:
        header = recv_exact(conn, 8)
        if header is None:
            return None, None
        kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
        body = recv_exact(conn, length - 8)
        if body is None:
            return None, None
        payload += body
        if status & 0x01:
            return kind, payload


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def send_reply(conn, payload):
    conn.sendall(struct.pack(">BBHHBB", REPLY, 0x01, len(payload) + 8, 0, 1, 0) + payload)


def prelogin_reply():
    # VERSION (6 bytes) and ENCRYPTION = not supported, then the terminator.
    options = struct.pack(">BHH", 0x00, 11, 6) + struct.pack(">BHH", 0x01, 17, 1) + b"\xff"
    return options + bytes([15, 0, 0x07, 0xD0, 0, 0]) + b"\x02"


def ucs2(text):
    return text.encode("utf-16-le")


def done(status=0):
    return struct.pack("<BHHQ", 0xFD, status, 0, 0)


def login_ack():
    name = ucs2("Microsoft SQL Server")
    body = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + bytes([len(name) // 2]) + name + bytes([15, 0, 0x07, 0xD0])
    return bytes([0xAD]) + struct.pack("<H", len(body)) + body


def login_error():
    text = ucs2("Login failed for user.")
    server = ucs2("double")
    body = struct.pack("<iBB", 18456, 1, 14) + struct.pack("<H", len(text) // 2) + text
    body += bytes([len(server) // 2]) + server + bytes([0]) + struct.pack("<i", 1)
    return bytes([0xAA]) + struct.pack("<H", len(body)) + body + done(0x02)


def login_fields(payload):
    def field(at):
        offset, count = struct.unpack("<HH", payload[at:at + 4])
        return payload[offset:offset + 2 * count]

    def unscramble(raw):
        return bytes((((b ^ 0xA5) << 4) & 0xF0) | (((b ^ 0xA5) >> 4) & 0x0F) for b in raw)

    return {
        "user": field(40).decode("utf-16-le"),
        "password": unscramble(field(44)).decode("utf-16-le"),
        "database": field(68).decode("utf-16-le"),
    }


def serve(conn, mode, log_path, lock):
    transactions = 0
    with conn:
        while True:
            kind, payload = read_message(conn)
            if kind is None:
                return
            if kind == PRELOGIN:
                send_reply(conn, prelogin_reply())
            elif kind == LOGIN7:
                with lock, open(log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps(login_fields(payload)) + "\n")
                if mode == "refuse-login":
                    send_reply(conn, login_error())
                    return
                send_reply(conn, login_ack() + done())
            elif kind == TRANSACTION and mode == "silent-on-transaction" and transactions > 0:
                continue   # never answered
            elif kind == TRANSACTION:
                transactions += 1
                send_reply(conn, done())
            elif kind == ATTENTION:
                continue   # the driver gives up waiting; so does this server
            else:
                send_reply(conn, done())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True, choices=["refuse-login", "silent-on-transaction"])
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    lock = threading.Lock()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args.mode, args.log, lock), daemon=True).start()


if __name__ == "__main__":
    main()
