#!/usr/bin/env python3
"""Attacks on `corvane --serve` from a program on the same computer, over 127.0.0.1 only.

    bridge_attacks.py CORVANE            runs them as a test (exit status 0 when every attack is held)
    bridge_attacks.py CORVANE --measure  prints the figures: memory growth and a command's delay

Every loop is bounded: a client stops when the server closes on it or its byte budget is spent.
"""
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

MB = 1024 * 1024
HANG_LIMIT = 10.0  # a command unanswered this long counts as stalled


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Studio:
    def __init__(self, binary):
        self.home = tempfile.TemporaryDirectory(prefix="corvane-bridge-")
        env = dict(os.environ, XDG_CONFIG_HOME=f"{self.home.name}/config", XDG_DATA_HOME=f"{self.home.name}/data",
                   HOME=self.home.name)
        self.process = subprocess.Popen([binary, "--serve", "--port", "0"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", line)
        if not found:
            raise SystemExit(f"corvane --serve did not start: {line!r}")
        self.port, self.token = int(found.group(1)), found.group(2)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.home.cleanup()

    def connect(self, timeout=HANG_LIMIT):
        return socket.create_connection(("127.0.0.1", self.port), timeout=timeout)

    def head(self, method, path, extra="", token=True):
        lines = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n"
        if token:
            lines += f"X-Corvane-Token: {self.token}\r\n"
        return (lines + extra + "\r\n").encode()

    def command(self, name, body=b"{}"):
        """(status, answer text, seconds); status None when the command was not answered in time."""
        started = time.monotonic()
        try:
            with self.connect() as connection:
                connection.sendall(self.head("POST", f"/command/{name}",
                                             f"Content-Length: {len(body)}\r\nConnection: close\r\n") + body)
                answer = read_answer(connection)
        except OSError:
            return None, "", time.monotonic() - started
        status = int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/1.1 ") else None
        return status, answer.partition(b"\r\n\r\n")[2].decode("utf-8", "replace"), time.monotonic() - started


def read_answer(connection):
    answer = b""
    while True:
        piece = connection.recv(65536)
        if not piece:
            return answer
        answer += piece


def send_until_refused(connection, head, piece, budget):
    """Sends head, then pieces until the server stops reading or budget bytes went; the answer read."""
    connection.settimeout(HANG_LIMIT)
    sent = 0
    try:
        connection.sendall(head)
        while sent < budget:
            connection.sendall(piece)
            sent += len(piece)
    except OSError:
        pass
    try:
        return read_answer(connection)[:200]
    except OSError:
        return b""


class Peak:
    """Samples a process's resident memory while a block runs."""

    def __init__(self, pid):
        self.pid, self.peak, self.running = pid, 0.0, True
        self.thread = threading.Thread(target=self.sample)

    def sample(self):
        while self.running:
            self.peak = max(self.peak, rss_mb(self.pid))
            time.sleep(0.01)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.running = False
        self.thread.join()


def chunked_without_token(studio, budget):
    with studio.connect() as connection:
        head = studio.head("POST", "/command/save_file", "Transfer-Encoding: chunked\r\n", token=False)
        piece = b"%x\r\n" % MB + b"x" * MB + b"\r\n"
        return send_until_refused(connection, head, piece, budget)


def parallel_bodies_without_token(studio, budget):
    answers = []

    def one():
        with studio.connect() as connection:
            head = studio.head("POST", "/command/save_file", f"Content-Length: {budget}\r\n", token=False)
            answers.append(send_until_refused(connection, head, b"x" * MB, budget))

    threads = [threading.Thread(target=one) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return answers


def many_headers(studio, count):
    with studio.connect() as connection:
        header = b"X-Filler: " + b"a" * 8180 + b"\r\n"
        head = f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{studio.port}\r\n".encode()
        return send_until_refused(connection, head, header, count * len(header))


def memory_attack(studio, attack):
    """(answers, peak growth MB, growth afterwards MB)."""
    before = rss_mb(studio.process.pid)
    with Peak(studio.process.pid) as peak:
        answers = attack()
    time.sleep(0.3)
    return answers, peak.peak - before, rss_mb(studio.process.pid) - before


class Crowd:
    """Slow clients (a header line every `interval` s), idle connections and open event streams,
    kept up while a block runs."""

    def __init__(self, studio, slow=8, idle=300, streams=8, interval=0.5):
        self.studio, self.interval, self.running = studio, interval, True
        self.idle = self.connect_all(idle)
        self.streams = self.connect_all(streams)
        for stream in self.streams:
            stream.sendall(studio.head("GET", f"/events?token={studio.token}", token=False))
        self.slow = self.connect_all(slow)
        self.thread = threading.Thread(target=self.trickle)

    def connect_all(self, count):
        clients = []
        for _ in range(count):
            try:
                clients.append(self.studio.connect(timeout=2))
            except OSError:
                pass  # a server with a short backlog turns some away
        return clients

    def trickle(self):
        for client in self.slow:
            client.sendall(b"GET / HTTP/1.1\r\n")
        line = 0
        while self.running:
            for client in self.slow:
                try:
                    client.sendall(b"X-Slow-%d: 1\r\n" % line)
                except OSError:
                    pass
            line += 1
            time.sleep(self.interval)

    def __enter__(self):
        self.thread.start()
        time.sleep(0.2)
        return self

    def __exit__(self, *_):
        self.running = False
        self.thread.join()
        for client in self.idle + self.streams + self.slow:
            client.close()


def burst(studio, count=200):
    clients = [studio.connect() for _ in range(count)]
    for client in clients:
        client.sendall(studio.head("POST", "/command/app_info", "Content-Length: 2\r\nConnection: close\r\n") + b"{}")
    answered = 0
    for client in clients:
        try:
            answered += read_answer(client).startswith(b"HTTP/1.1 200")
        except OSError:
            pass
        client.close()
    return answered


def nested_value(depth):
    return b'{"key":"crv-attack","value":' + b"[" * depth + b"]" * depth + b"}"


def run(binary, measure):
    failures = []
    ran = 0

    def check(what, held, figure=""):
        nonlocal ran
        ran += 1
        print(f"{'held' if held else 'FAILED'}: {what}{'  ' + figure if figure else ''}")
        if not held:
            failures.append(what)

    chunk_budget = 1000 * MB if measure else 200 * MB
    body_budget = 120 * MB if measure else 16 * MB
    studio = Studio(binary)
    try:
        status, _, delay = studio.command("app_info")
        check("a command answers", status == 200, f"{delay * 1000:.1f} ms")

        answer, peak, after = memory_attack(studio, lambda: chunked_without_token(studio, chunk_budget))
        check("a chunked body without the token is refused unread", answer.startswith(b"HTTP/1.1 403") and peak < 64,
              f"peak growth {peak:.0f} MB, {after:.0f} MB after")
        answers, peak, after = memory_attack(studio, lambda: parallel_bodies_without_token(studio, body_budget))
        check("eight parallel bodies without the token are refused unread",
              all(a.startswith(b"HTTP/1.1 403") for a in answers) and peak < 64,
              f"peak growth {peak:.0f} MB, {after:.0f} MB after")
        answer, peak, after = memory_attack(studio, lambda: many_headers(studio, 25000))
        check("25,000 headers of 8 KB are refused", answer.startswith(b"HTTP/1.1 431") and peak < 64,
              f"peak growth {peak:.0f} MB, {after:.0f} MB after")

        with studio.connect() as connection:
            head = studio.head("POST", "/command/save_file", "Transfer-Encoding: chunked\r\n")
            answer = send_until_refused(connection, head, b"%x\r\n" % (200 * MB), 1)
        check("a chunked body past the limit is refused before it is read", answer.startswith(b"HTTP/1.1 413"))

        with Crowd(studio, interval=2.0 if measure else 0.5):
            status, _, delay = studio.command("app_info")
        check("eight slow clients, 300 idle connections and eight event streams leave commands free",
              status == 200, f"command delay {delay * 1000:.1f} ms")

        answered = burst(studio)
        check("a burst of 200 connections is answered", answered == 200, f"{answered} answered")

        status, text, _ = studio.command("store_set", nested_value(50000))
        alive, _, _ = studio.command("app_info")
        check("50,000-deep JSON gets a sentence and the server lives",
              status == 400 and "nested more than 256 levels" in text and alive == 200, text.strip())
        check("the server is still running", studio.process.poll() is None)
    finally:
        studio.close()
    print(f"{ran} attacks run, {len(failures)} not held")
    return 1 if failures or ran != 9 else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    sys.exit(run(sys.argv[1], "--measure" in sys.argv[2:]))
