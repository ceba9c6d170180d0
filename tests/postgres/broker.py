#!/usr/bin/env python3
"""PostgreSQL servers on this Linux machine for the tests of the Windows build, which run under Wine and can
start no Linux program: the same private servers that tests/postgres/PostgresServer_posix.cpp makes (Debian's
PostgreSQL 15 in a temporary folder, trust authentication, 127.0.0.1 at a free port), made and driven on
request over a TCP connection on 127.0.0.1. A CTest fixture starts and stops it.

    broker.py start STATE_DIR   starts the broker in the background; its port goes to STATE_DIR/port
    broker.py stop STATE_DIR    stops it and every server it made

One JSON object a line each way. A request names an operation ("op") and the server ("id"):
    start {max_connections}  makes a server (initdb) when no id is given, starts it: {id, port}
    stop, crash              pg_ctl stop -m fast, -m immediate
    freeze, thaw             stops the server's processes with SIGSTOP, as a hung machine would, and back
    psql {sql | file, database, user}                                    psql -A -t: {output}
Every answer holds "ok", and "error" when it is false. A server lives as long as the connection that made
it: a test process that ends or crashes takes its servers with it.
"""
import json
import os
import pwd
import shutil
import signal
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

BIN = "/usr/lib/postgresql/15/bin/"
SUPERUSER = "postgres"


def as_root():
    return os.geteuid() == 0


def as_server_account(command):
    # PostgreSQL refuses to run as root: under root the server runs as the account the package made.
    return ["/usr/sbin/runuser", "-u", SUPERUSER, "--"] + command if as_root() else command


def run(command, timeout=120):
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise RuntimeError((done.stderr.strip() + " " + done.stdout.strip()).strip())
    return done.stdout


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    def __init__(self, max_connections):
        base = "/tmp" if as_root() else tempfile.gettempdir()
        self.folder = tempfile.mkdtemp(prefix="testmark-pg-", dir=base)
        self.data = os.path.join(self.folder, "data")
        self.max_connections = max_connections
        self.port = 0
        self.running = False
        self.frozen = []
        if as_root():
            account = pwd.getpwnam(SUPERUSER)
            os.chown(self.folder, account.pw_uid, account.pw_gid)
        run(as_server_account([BIN + "initdb", "-D", self.data, "-U", SUPERUSER, "-A", "trust", "-E", "UTF8",
                               "--locale=C", "--no-sync"]))

    def pg_ctl(self, *arguments):
        run(as_server_account([BIN + "pg_ctl", "-D", self.data] + list(arguments)))

    def start(self):
        if self.running:
            return
        same_port = self.port != 0
        error = ""
        for _ in range(5):
            if not same_port:
                self.port = free_port()  # it may be taken meanwhile: tried again
            options = (f"-p {self.port} -k {self.folder} -c listen_addresses=127.0.0.1 "
                       f"-c max_connections={self.max_connections} -c fsync=off -c full_page_writes=off")
            try:
                self.pg_ctl("-l", os.path.join(self.folder, "server.log"), "-w", "-t", "60", "-o", options,
                            "start")
                self.running = True
                return
            except RuntimeError as failure:
                error = str(failure)
                if same_port:
                    time.sleep(0.5)
        raise RuntimeError(error + "\n" + self.log_tail())

    def log_tail(self):
        try:
            with open(os.path.join(self.folder, "server.log"), errors="replace") as log:
                return log.read()[-2000:]
        except OSError:
            return ""

    def stop(self, mode):
        self.thaw()
        if self.running:
            self.running = False
            self.pg_ctl("-w", "-m", mode, "stop")

    def processes(self):
        with open(os.path.join(self.data, "postmaster.pid")) as pid_file:
            postmaster = int(pid_file.readline())
        pids = [postmaster]
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == postmaster:
                pids.append(int(entry))
        return pids

    def freeze(self):
        self.frozen = self.processes()
        for pid in self.frozen:
            os.kill(pid, signal.SIGSTOP)

    def thaw(self):
        for pid in self.frozen:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        self.frozen = []

    def psql(self, request):
        command = [BIN + "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.folder, "-p", str(self.port),
                   "-U", request.get("user", SUPERUSER), "-d", request.get("database", "postgres")]
        if "file" in request:
            command += ["-f", request["file"]]
        else:
            command += ["-A", "-t", "-c", request["sql"]]
        return run(command)

    def remove(self):
        try:
            self.stop("immediate")
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)


class Broker(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Connection)
        self.lock = threading.Lock()
        self.servers = {}
        self.next_id = 1
        # Servers a closed connection is still removing: the broker ends only after them, or their folders,
        # hundreds of megabytes each, would stay half removed in /tmp.
        self.removing = 0
        self.removed = threading.Condition(self.lock)

    def remove(self, number):
        with self.lock:
            server = self.servers.pop(number, None)
            if server is None:
                return
            self.removing += 1
        try:
            server.remove()
        finally:
            with self.lock:
                self.removing -= 1
                self.removed.notify_all()

    def remove_all(self):
        with self.lock:
            numbers = list(self.servers)
        for number in numbers:
            self.remove(number)
        with self.lock:
            self.removed.wait_for(lambda: self.removing == 0, timeout=300)


class Connection(socketserver.StreamRequestHandler):
    def handle(self):
        mine = []
        try:
            for line in self.rfile:
                try:
                    answer = self.answer(json.loads(line), mine)
                except Exception as failure:  # the test hears of every failure, the broker goes on
                    answer = {"ok": False, "error": str(failure) or type(failure).__name__}
                self.wfile.write((json.dumps(answer) + "\n").encode())
                self.wfile.flush()
        except OSError:
            pass
        finally:
            for number in mine:
                self.server.remove(number)

    def answer(self, request, mine):
        op = request["op"]
        if op == "start" and "id" not in request:
            server = Server(request.get("max_connections", 100))
            with self.server.lock:
                number = self.server.next_id
                self.server.next_id += 1
                self.server.servers[number] = server
            mine.append(number)
            request["id"] = number
        with self.server.lock:
            server = self.server.servers[request["id"]]
        if op == "start":
            server.start()
            return {"ok": True, "id": request["id"], "port": server.port}
        if op == "stop":
            server.stop("fast")
        elif op == "crash":
            server.stop("immediate")
        elif op == "freeze":
            server.freeze()
        elif op == "thaw":
            server.thaw()
        elif op == "psql":
            return {"ok": True, "output": server.psql(request)}
        else:
            raise RuntimeError(f"unknown operation {op}")
        return {"ok": True}


def start(state):
    os.makedirs(state, exist_ok=True)
    stop(state)
    port_file = os.path.join(state, "port")
    read_end, write_end = os.pipe()
    if os.fork() != 0:
        os.close(write_end)
        with os.fdopen(read_end) as ready:
            port = ready.read().strip()
        if not port:
            sys.exit("broker.py: the broker did not start")
        print(f"PostgreSQL broker on 127.0.0.1:{port}")
        return
    # The broker: a session of its own, so that CTest does not wait for it, and nothing of CTest's held open.
    os.close(read_end)
    os.setsid()
    null = os.open(os.devnull, os.O_RDWR)
    for descriptor in (0, 1, 2):
        os.dup2(null, descriptor)
    broker = Broker()
    port = broker.server_address[1]

    def end(*_):
        threading.Thread(target=broker.shutdown).start()

    signal.signal(signal.SIGTERM, end)
    with open(port_file + ".new", "w") as written:
        written.write(f"{port}\n{os.getpid()}\n")
    os.replace(port_file + ".new", port_file)
    os.write(write_end, f"{port}\n".encode())
    os.close(write_end)
    try:
        broker.serve_forever()
    finally:
        broker.remove_all()
        try:
            os.unlink(port_file)
        except OSError:
            pass
    os._exit(0)


def stop(state):
    port_file = os.path.join(state, "port")
    try:
        with open(port_file) as written:
            pid = int(written.read().split()[1])
    except (OSError, IndexError, ValueError):
        return
    try:
        # Only a broker: a number left by one that died may belong to another process by now.
        with open(f"/proc/{pid}/cmdline", "rb") as command:
            if b"broker.py" not in command.read():
                raise ProcessLookupError
        os.kill(pid, signal.SIGTERM)
    except (OSError, ProcessLookupError):
        pass
    else:
        for _ in range(600):  # its servers stop first
            if not os.path.exists(port_file):
                break
            time.sleep(0.1)
    try:
        os.unlink(port_file)
    except OSError:
        pass


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    (start if sys.argv[1] == "start" else stop)(sys.argv[2])
