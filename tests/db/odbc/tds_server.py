#!/usr/bin/env python3
"""A stand-in for SQL Server that speaks just enough TDS for FreeTDS to log in.

It prints "PORT <n>" once listening on 127.0.0.1, and writes one JSON line per login to the
--log file (user, password and database as the driver sent them).

--mode refuse-login:        answers the login with "Login failed" and closes.
--mode answer-batches:      accepts the login and answers every batch; logs the parameter
                             declarations of each parameterised statement and its bytes
                             ({"params": "@P1 varchar(8),...", "payload": hex}); answers the database code-page query with
                             1252, and a batch holding ERROR_AFTER_SELECT with a row and then
                             an error, as SQL Server does for "SELECT 1; RAISERROR(...)";
                             TWO_ERRORS_AFTER_SELECT with a row and two errors.
                             A batch asking SERVERPROPERTY answers one row of text (name
                             "DOUBLE\\SITE", version 16.0.4135.4, edition "Developer Edition",
                             database "master"); one reading msdb.dbo.sysjobs answers the
                             row (3, 1): three jobs and the right to add jobs; one taking an
                             application lock (sp_getapplock) answers 0, granted.
--mode silent-on-transaction: accepts the login, answers every batch with an empty DONE and
                             the first transaction request (the switch of autocommit that
                             begins a transaction), then never answers another (commit,
                             rollback, autocommit back on), like a server gone silent.
"""
import argparse
import json
import re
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


def done(status=0, count=0):
    return struct.pack("<BHHQ", 0xFD, status, 0, count)


def collation_change():
    # The database's collation, SQL_Latin1_General_CP1_CI_AS: code page 1252.
    value = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
    body = bytes([7, len(value)]) + value + bytes([0])
    return bytes([0xE3]) + struct.pack("<H", len(body)) + body


def login_ack():
    name = ucs2("Microsoft SQL Server")
    body = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + bytes([len(name) // 2]) + name + bytes([15, 0, 0x07, 0xD0])
    return bytes([0xAD]) + struct.pack("<H", len(body)) + body


def login_error():
    return error_token(18456, "Login failed for user.") + done(0x02)


def int_column():
    name = ucs2("v")
    return bytes([0x81]) + struct.pack("<H", 1) + struct.pack("<IH", 0, 0) + bytes([0x38, len(name) // 2]) + name


def int_result(value, more):
    row = bytes([0xD1]) + struct.pack("<i", value)
    return int_column() + row + done((0x01 if more else 0) | 0x10, 1)


def catalog_columns(table):
    """sp_columns' first seven columns for a table of an nvarchar IDNum and an int Okey."""
    collation = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])

    def text_column(name):
        return struct.pack("<IH", 0, 0) + bytes([0xE7]) + struct.pack("<H", 256) + collation + bytes([len(name)]) + ucs2(name)

    def int_col(name):
        return struct.pack("<IH", 0, 0) + bytes([0x38, len(name)]) + ucs2(name)

    names = ["TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "PRECISION"]
    meta = bytes([0x81]) + struct.pack("<H", len(names))
    for i, name in enumerate(names):
        meta += int_col(name) if i in (4, 6) else text_column(name)

    def text(value):
        return struct.pack("<H", len(ucs2(value))) + ucs2(value)

    rows = b""
    for column, code, type_name, size in (("IDNum", -9, "nvarchar", 20), ("Okey", 4, "int", 10)):
        rows += bytes([0xD1]) + text("Billing") + text("dbo") + text(table) + text(column)
        rows += struct.pack("<i", code) + text(type_name) + struct.pack("<i", size)
    return meta + rows + done(0x10, 2)


def text_row(values):
    """One row of nvarchar columns named c0, c1, ... holding the given texts."""
    collation = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
    meta = bytes([0x81]) + struct.pack("<H", len(values))
    row = bytes([0xD1])
    for i, value in enumerate(values):
        name = "c%d" % i
        meta += struct.pack("<IH", 0, 0) + bytes([0xE7]) + struct.pack("<H", 512) + collation + bytes([len(name)]) + ucs2(name)
        row += struct.pack("<H", len(ucs2(value))) + ucs2(value)
    return meta + row + done(0x10, 1)


def int_row(values):
    """One row of int columns named c0, c1, ... holding the given numbers."""
    meta = bytes([0x81]) + struct.pack("<H", len(values))
    row = bytes([0xD1])
    for i, value in enumerate(values):
        name = "c%d" % i
        meta += struct.pack("<IH", 0, 0) + bytes([0x38, len(name)]) + ucs2(name)
        row += struct.pack("<i", value)
    return meta + row + done(0x10, 1)


def empty_result():
    """A result with one column and no row: what a catalog call about an unknown table gives."""
    return int_column() + done(0x10, 0)


def error_token(number, text):
    text = ucs2(text)
    server = ucs2("double")
    body = struct.pack("<iBB", number, 1, 16) + struct.pack("<H", len(text) // 2) + text
    body += bytes([len(server) // 2]) + server + bytes([0]) + struct.pack("<i", 1)
    return bytes([0xAA]) + struct.pack("<H", len(body)) + body


def declarations(payload):
    """The "@P1 type,@P2 type" text an RPC carries, or None."""
    text = payload.decode("utf-16-le", errors="replace") + payload[1:].decode("utf-16-le", errors="replace")
    match = re.search(r"@P1 [A-Za-z0-9(), @]*", text)
    return match.group(0).rstrip(", ") if match else None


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
                send_reply(conn, collation_change() + login_ack() + done())
            elif kind == TRANSACTION and mode == "silent-on-transaction" and transactions > 0:
                continue   # never answered
            elif kind == TRANSACTION:
                transactions += 1
                send_reply(conn, done())
            elif kind == SQLBATCH and mode == "answer-batches":
                text = payload.decode("utf-16-le", errors="replace")
                if "COLLATIONPROPERTY" in text:
                    send_reply(conn, int_result(1252, False))
                elif "SERVERPROPERTY" in text:
                    send_reply(conn, text_row(["DOUBLE\\SITE", "16.0.4135.4", "Developer Edition", "master"]))
                elif "msdb.dbo.sysjobs" in text:
                    send_reply(conn, int_row([3, 1]))
                elif "sp_getapplock" in text:
                    send_reply(conn, int_row([0]))
                elif "TWO_ERRORS_AFTER_SELECT" in text:
                    send_reply(conn, int_result(1, True) + error_token(547, "First error.") + done(0x02 | 0x01)
                               + error_token(2627, "Second error.") + done(0x02))
                elif "ERROR_AFTER_SELECT" in text:
                    send_reply(conn, int_result(1, True) + error_token(50000, "Raised after the SELECT.") + done(0x02))
                else:
                    send_reply(conn, done())
            elif kind == SQLBATCH and mode == "nocount":
                text = payload.decode("utf-16-le", errors="replace")
                send_reply(conn, int_result(1252, False) if "COLLATIONPROPERTY" in text else done())
            elif kind == RPC and mode == "nocount":
                # As a session with SET NOCOUNT ON: no statement reports its count, but
                # @@ROWCOUNT answers; only a write to a table named tbFound finds its row.
                text = payload.decode("utf-16-le", errors="replace") + payload[1:].decode("utf-16-le", errors="replace")
                if "@@ROWCOUNT" in text:
                    send_reply(conn, done(0x01) + int_result(1 if "tbFound" in text else 0, False))
                elif "UPDATE" in text:
                    send_reply(conn, done())
                elif "sp_columns" in text:
                    send_reply(conn, catalog_columns("tbFound" if "tbFound" in text else "tbGone"))
                else:
                    send_reply(conn, empty_result())
            elif kind == RPC and mode == "answer-batches":
                with lock, open(log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps({"params": declarations(payload), "payload": payload.hex()}) + "\n")
                send_reply(conn, done(0x10, 1))
            elif kind == ATTENTION:
                continue   # the driver gives up waiting; so does this server
            else:
                send_reply(conn, done())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True, choices=["refuse-login", "answer-batches", "silent-on-transaction", "nocount"])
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
