import pytest

from conftest import run_python


@pytest.mark.parametrize("msec", [0, 5])
def test_a_flood_from_busy_workers_runs_every_shot_once_in_order(msec):
    result = run_python("""
        import threading, time, vela_
        app = vela_.QGuiApplication()
        POSTS = 2500
        ran, ticks, ticks_while_posting = [], [], []
        timer = vela_.QTimer()
        timer.interval = 10
        timer.timeout.connect(lambda: ticks.append(1))
        timer.start()

        def worker(name):
            start = time.perf_counter()
            for i in range(POSTS):
                while time.perf_counter() < start + i / 1000:  # busy, about 1,000 posts a second
                    pass
                vela_.QTimer.single_shot(%d, lambda i=i: ran.append((name, i)))
            ticks_while_posting.append(len(ticks))

        def quit_when_all_ran():
            if len(ran) == 2 * POSTS:
                app.quit()
        checker = vela_.QTimer()
        checker.interval = 20
        checker.timeout.connect(quit_when_all_ran)
        checker.start()
        workers = [threading.Thread(target=worker, args=(name,)) for name in "ab"]
        for w in workers:
            w.start()
        app.exec()
        for w in workers:
            w.join()
        for name in "ab":
            print(name, [i for n, i in ran if n == name] == list(range(POSTS)))
        print("total", len(ran))
        print("ticks", max(ticks_while_posting))
    """ % msec, timeout=120)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[:3] == ["a True", "b True", "total 5000"], result.stdout
    # the application's own timer kept firing (about 250 times, unhindered)
    assert int(lines[3].split()[1]) >= 10, result.stdout


def test_shots_queued_when_the_application_goes_are_dropped_and_later_ones_run():
    result = run_python("""
        import gc, sys, threading, vela_
        calls = []
        def shot():
            calls.append(1)
        def post_from_a_worker(app):
            worker = threading.Thread(target=vela_.QTimer.single_shot, args=(0, shot))
            worker.start()
            worker.join()
        before = sys.getrefcount(shot)
        app = vela_.QCoreApplication()
        post_from_a_worker(app)
        print("queued", sys.getrefcount(shot) - before)
        del app
        gc.collect()
        print("dropped", sys.getrefcount(shot) - before, len(calls))
        app = vela_.QCoreApplication()
        post_from_a_worker(app)
        vela_.QTimer.single_shot(50, app.quit)
        app.exec()
        print("ran", sys.getrefcount(shot) - before, len(calls))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["queued 1", "dropped 0 0", "ran 0 1"]
