from support.process import output_lines


def test_code_run_without_the_lock_answers_or_raises_with_the_lock_held_again():
    assert output_lines("""
        import threading
        import vela_test as t
        print(t.while_released())
        try:
            t.while_released(fail=True)
        except RuntimeError as error:
            print(error)
        counted = []
        worker = threading.Thread(target=lambda: counted.append(sum(t.while_released() is False for _ in range(1000))))
        worker.start()
        print(sum(t.while_released(fail=False) is False for _ in range(1000)))
        worker.join()
        print(counted)
    """) == ["False", "failed with the lock released", "1000", "[1000]"]
