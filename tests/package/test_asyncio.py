"""asyncio on Qt's event loop: vela.run, the loop's asyncio semantics while a window renders, async
slots QML calls, awaited signals. Every case runs in a fresh interpreter, where a hang is a timeout."""
import signal
import textwrap
import time

import pytest

from support.process import REPORT, output_lines, report, run_python, start

PROLOGUE = """
import asyncio, json, os, signal, sys, threading, time
import vela, vela_
from support.scenes import load

def done(**found):
    print("REPORT " + json.dumps(found), flush=True)

# A shown scene whose frames count while the case runs.
SCENE = '''
import QtQuick 2.15
Rectangle {
    width: 80; height: 60; color: "black"
    property int ticks: 0
    property int frames: 0
    Timer { interval: 16; repeat: true; running: true; onTriggered: ticks += 1 }
    Rectangle { width: 20; height: 20; color: "red"
        NumberAnimation on x { from: 0; to: 60; duration: 500; loops: Animation.Infinite } }
}'''

def shown_scene():
    view, root = load(SCENE, show=True)
    view.frameSwapped.connect(lambda: setattr(root, "frames", root.frames + 1))
    return view, root
"""


def run_case(code, timeout=60, env=None):
    return report(output_lines(PROLOGUE + textwrap.dedent(code), timeout=timeout, env=env))


def test_run_answers_the_coroutine_result_raises_its_error_and_runs_again():
    found = run_case("""
        async def answer(value):
            await asyncio.sleep(0.001)
            return value

        async def fail():
            await asyncio.sleep(0)
            raise LookupError("from the coroutine")

        first = vela.run(answer(1))
        try:
            vela.run(fail())
        except LookupError as error:
            failed = str(error)
        second = vela.run(answer(2))  # a loop again, on the same application
        done(first=first, failed=failed, second=second, running=asyncio._get_running_loop() is not None)
    """)
    assert found == {"first": 1, "failed": "from the coroutine", "second": 2, "running": False}


def test_streams_datagrams_subprocess_dns_threads_and_signals_work_while_a_window_renders():
    found = run_case("""
        async def echo(reader, writer):
            while line := await reader.readline():
                writer.write(line)
                await writer.drain()
            writer.close()

        class Echo(asyncio.DatagramProtocol):
            def connection_made(self, transport):
                self.transport = transport
            def datagram_received(self, data, address):
                self.transport.sendto(data.upper(), address)

        class Ask(asyncio.DatagramProtocol):
            def __init__(self):
                self.answer = asyncio.get_running_loop().create_future()
            def datagram_received(self, data, address):
                self.answer.set_result(data.decode())

        async def main():
            loop = asyncio.get_running_loop()
            view, root = shown_scene()
            frames = root.frames

            server = await asyncio.start_server(echo, "127.0.0.1", 0)
            reader, writer = await asyncio.open_connection(*server.sockets[0].getsockname())
            lines = []
            for i in range(100):
                writer.write(b"line %d\\n" % i)
                lines.append((await reader.readline()).decode().strip())
            writer.close()
            server.close()

            echoing, _ = await loop.create_datagram_endpoint(Echo, local_addr=("127.0.0.1", 0))
            asking, ask = await loop.create_datagram_endpoint(
                Ask, remote_addr=echoing.get_extra_info("sockname"))
            asking.sendto(b"datagram")
            datagram = await ask.answer
            echoing.close(); asking.close()

            child = await asyncio.create_subprocess_exec(
                sys.executable, "-c", "import sys; print(sys.stdin.read().upper(), end='')",
                stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE)
            out, _ = await child.communicate(b"through pipes")

            addresses = await loop.getaddrinfo("localhost", 80, type=1)
            in_executor = await loop.run_in_executor(None, lambda: threading.get_ident() != threading.main_thread().ident)
            from_thread = loop.create_future()
            threading.Thread(target=lambda: loop.call_soon_threadsafe(from_thread.set_result, "threadsafe")).start()

            handled = loop.create_future()
            loop.add_signal_handler(signal.SIGUSR1, handled.set_result, "SIGUSR1")
            os.kill(os.getpid(), signal.SIGUSR1)
            await asyncio.sleep(0.3)  # the animation goes on meanwhile
            return dict(lines_ok=lines == ["line %d" % i for i in range(100)], datagram=datagram,
                        out=out.decode(), status=child.returncode, resolved=bool(addresses),
                        in_executor=in_executor, from_thread=await from_thread, handled=await handled,
                        frames_meanwhile=root.frames - frames > 3)

        done(**vela.run(main()))
    """)
    assert found == {"lines_ok": True, "datagram": "DATAGRAM", "out": "THROUGH PIPES", "status": 0,
                     "resolved": True, "in_executor": True, "from_thread": "threadsafe", "handled": "SIGUSR1",
                     "frames_meanwhile": True}


def test_timers_keep_asyncio_order_and_qt_work_runs_between_passes():
    found = run_case("""
        async def main():
            loop = asyncio.get_running_loop()
            fired = []
            start = loop.time()
            for delay in (0.004, 0.0005, 0.002, 0):
                loop.call_later(delay, lambda d=delay: fired.append((d, loop.time() - start >= d)))
            doomed = vela_.QObject()
            gone = asyncio.Event()
            doomed.destroyed.connect(lambda *_: gone.set())
            doomed.deleteLater()  # Qt's deferred deletion, done by its own loop
            del doomed
            await asyncio.wait_for(gone.wait(), 5)
            await asyncio.sleep(0.01)
            return fired

        fired = vela.run(main())
        done(order=[d for d, _ in fired], never_early=all(on_time for _, on_time in fired))
    """)
    assert found == {"order": [0, 0.0005, 0.002, 0.004], "never_early": True}


def test_a_busy_coroutine_leaves_qt_timers_and_frames_their_turn_and_an_idle_loop_costs_no_cpu():
    found = run_case("""
        async def main():
            view, root = shown_scene()
            await asyncio.sleep(0.2)
            ticks, frames = root.ticks, root.frames
            end = time.monotonic() + 0.5
            while time.monotonic() < end:
                await asyncio.sleep(0)
            busy_ticks, busy_frames = root.ticks - ticks, root.frames - frames
            view.hide()
            before = time.process_time()
            await asyncio.sleep(1)
            return dict(busy_ticks=busy_ticks, busy_frames=busy_frames, idle_cpu=time.process_time() - before)

        done(**vela.run(main()))
    """)
    assert found["busy_ticks"] >= 15, found  # of about 31
    assert found["busy_frames"] >= 5, found
    assert found["idle_cpu"] < 0.1, found


ASYNC_BACKEND = """
class Backend(vela.Object):
    result = vela.Signal(int, str, arguments=["value", "text"])

    @vela.Slot(int)
    async def fetch(self, value):
        await asyncio.sleep(0.01)
        self.result(value * 2, "fetched")

    @vela.Slot()
    async def fail(self):
        await asyncio.sleep(0)
        raise ValueError("the fetch failed")
"""


def test_an_async_slot_called_from_qml_runs_as_a_task_and_its_error_is_printed_with_its_traceback():
    result = run_python(PROLOGUE + ASYNC_BACKEND + textwrap.dedent("""
        async def main():
            backend = Backend()
            view, root = load('''
                import QtQuick 2.15
                Item {
                    property int got: 0
                    property var returned: "unset"
                    Connections { target: backend; function onResult(value, text) { got = value } }
                    Timer { interval: 10; running: true
                            onTriggered: { returned = backend.fetch(21); backend.fail() } }
                }''', backend=backend)
            value, text = await backend.result
            await asyncio.sleep(0.05)
            return dict(awaited=[value, text], seen_in_qml=root.got, returned=root.returned)

        done(**vela.run(main()))
    """))
    assert report(result.stdout.splitlines()) == {"awaited": [42, "fetched"], "seen_in_qml": 42, "returned": None}
    assert "Traceback" in result.stderr and 'in fail\n' in result.stderr and "ValueError: the fetch failed" in result.stderr


@pytest.mark.parametrize("case, message", [
    ("""
        class Declared(vela.Object):
            @vela.Slot(result=int)
            async def count(self):
                return 1
     """, "Declared.count: an async slot gives QML no result"),
    (ASYNC_BACKEND + "Backend().fetch(1)\n", "Backend.fetch is an async slot: it runs on an asyncio loop"),
    ("""
        async def main():
            pass
        obj = vela_.QObject()
        import types
        @types.coroutine
        def wait():
            return (yield from obj.destroyed.__await__())
        coroutine = wait()
        coroutine.send(None)
    """, "awaiting destroyed(QObject*) of "),
])
def test_async_code_without_a_loop_or_with_a_result_is_refused_with_how_to_fix_it(case, message):
    result = run_python(PROLOGUE + textwrap.dedent(case))
    assert result.returncode == 1 and message in result.stderr, result.stderr


def test_awaiting_signals_answers_the_next_emissions_arguments_and_leaves_no_connection():
    found = run_case("""
        class Job(vela.Object):
            finished = vela.Signal()
            progress = vela.Signal(int)
            report = vela.Signal(int, str)

        async def main():
            loop = asyncio.get_running_loop()
            job = Job()
            answers = {}
            for name, args in (("finished", ()), ("progress", (7,)), ("report", (3, "three"))):
                loop.call_soon(getattr(job, name), *args)
                answers[name] = await getattr(job, name)
            # emitted by a worker thread
            threading.Thread(target=job.progress, args=(9,)).start()
            answers["from_thread"] = await job.progress
            # a Qt signal of a scene object
            view, root = load("import QtQuick 2.15\\nItem { width: 10 }")
            loop.call_later(0.01, setattr, root, "width", 30)
            await root.widthChanged
            answers["scene"] = root.width
            # a wait that times out is cancelled, and disconnects
            try:
                await asyncio.wait_for(job.finished, 0.01)
            except asyncio.TimeoutError:
                answers["timed_out"] = True
            left = [job.finished.disconnect(), job.progress.disconnect(), job.report.disconnect()]
            # the sender deleted before it emits
            doomed = vela_.QObject()
            loop.call_later(0.01, doomed.deleteLater)
            try:
                await doomed.objectNameChanged
            except RuntimeError as error:
                answers["deleted"] = str(error)
            return dict(answers=answers, left=left)

        done(**vela.run(main()))
    """)
    answers = found["answers"]
    assert answers.pop("deleted").endswith("the object was deleted before it emitted")
    assert answers == {"finished": None, "progress": 7, "report": [3, "three"], "from_thread": 9, "scene": 30,
                       "timed_out": True}
    assert found["left"] == [0, 0, 0]


def test_qt_ending_its_loop_cancels_main_which_cleans_up_and_run_answers_none():
    found = run_case("""
        cleaned = []
        async def main():
            view, root = shown_scene()
            asyncio.get_running_loop().call_later(0.1, vela_.QGuiApplication.exit, 0)
            try:
                await asyncio.sleep(30)
            finally:
                cleaned.append(True)

        done(answer=vela.run(main()), cleaned=cleaned)
    """)
    assert found == {"answer": None, "cleaned": [True]}


def test_ctrl_c_cancels_main_and_ends_the_program_beside_a_signal_handler():
    with start(["-c", PROLOGUE + textwrap.dedent("""
        async def main():
            loop = asyncio.get_running_loop()
            loop.add_signal_handler(signal.SIGUSR1, lambda: print("SIGUSR1 handled", flush=True))
            view, root = shown_scene()
            print("ready", flush=True)
            try:
                await asyncio.sleep(30)
            finally:
                print("main cleaned up", flush=True)

        vela.run(main())
    """)]) as child:
        try:
            assert child.stdout.readline() == "ready\n"
            child.send_signal(signal.SIGUSR1)
            assert child.stdout.readline() == "SIGUSR1 handled\n"
            time.sleep(0.2)
            child.send_signal(signal.SIGINT)
            out, err = child.communicate(timeout=30)
        finally:
            child.kill()
    assert out == "main cleaned up\n"
    assert child.returncode == -signal.SIGINT and err.rstrip().endswith("KeyboardInterrupt"), err


def test_a_signal_handler_added_before_the_loop_runs_is_called_during_qts_loop():
    found = run_case("""
        loop = vela.EventLoop()
        handled = []
        loop.add_signal_handler(signal.SIGUSR1, handled.append, "SIGUSR1")

        async def main():
            view, root = shown_scene()
            os.kill(os.getpid(), signal.SIGUSR1)
            for _ in range(100):
                if handled:
                    break
                await asyncio.sleep(0.01)

        loop.run_until_complete(main())
        loop.close()
        done(handled=handled)
    """)
    assert found == {"handled": ["SIGUSR1"]}
