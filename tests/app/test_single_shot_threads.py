import pytest

from support.process import output_lines


@pytest.mark.parametrize("msec", [0, 5])
def test_a_flood_from_busy_workers_runs_every_shot_once_in_order(msec):
    lines = output_lines("""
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
                app.exit()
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
    assert lines[:3] == ["a True", "b True", "total 5000"], lines
    # the application's own timer kept firing (about 250 times, unhindered)
    assert int(lines[3].split()[1]) >= 10, lines

