"""The Python module against the core: every algorithm's points and the
measures equal what pelorin-batch (the core, held to the window by its own
tests) gives for the same input; bad input raises ValueError; the GIL is
released while the core computes."""

import os
import subprocess
import threading
import time

import numpy as np
import pytest

import pelorin

HERE = os.path.dirname(os.path.abspath(__file__))
BATCH = os.environ.get(
    "PELORIN_BATCH", os.path.join(HERE, "..", "..", "build", "release", "cli", "pelorin-batch"))

TWO_STROKES = [np.array([[10, 10], [60, 15], [90, 70], [40, 90], [45, 120], [80, 140]]),
               np.array([[200, 200], [260, 210], [300, 290], [330, 250], [350, 300]])]


def batch(*args):
    done = subprocess.run([BATCH, *args], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def points_of(vertices_text):
    rows = [line.split(",") for line in vertices_text.splitlines() if line]
    return np.array([[int(x), int(y)] for x, y in rows], dtype=np.int32).reshape(-1, 2)


def write_points(path, points):
    with open(path, "w") as f:
        for x, y in points:
            f.write(f"{x},{y}\n")


def number_text(value):
    return repr(float(value))


ALGORITHMS = pelorin.algorithms()


@pytest.mark.parametrize("entry", ALGORITHMS, ids=[a["short_name"] for a in ALGORITHMS])
@pytest.mark.parametrize("closed", [True, False])
def test_every_algorithm_gives_the_cores_points(entry, closed, tmp_path):
    """fault: the module's call differs from the core's run (argument order,
    a parameter rounded, strokes joined otherwise)."""
    function = getattr(pelorin, entry["short_name"])
    preset = entry["parameter"]["preset"]
    joined = pelorin.join_strokes(TWO_STROKES)
    write_points(tmp_path / "two.txt", joined)
    cases = [(pelorin.ring(), ["--ring", "2021,200,180,45"]),
             (pelorin.ring(7, 500, 120, 30), ["--ring", "7,500,120,30"]),
             (TWO_STROKES, [str(tmp_path / "two.txt")])]
    for points, source in cases:
        expected = points_of(batch("run", *source, "--chain",
                                   f"{entry['short_name']}:{number_text(preset)}",
                                   *([] if closed else ["--open"])))
        result = function(points, preset, closed)
        assert result.dtype == np.int32 and result.shape[1] == 2
        assert np.array_equal(result, expected), (entry["name"], source)
        assert np.array_equal(pelorin.run(entry["name"], points, None, closed), expected)


@pytest.mark.parametrize("entry", ALGORITHMS, ids=[a["short_name"] for a in ALGORITHMS])
@pytest.mark.parametrize("closed", [True, False])
def test_measure_equals_the_sweeps_row(entry, closed):
    """fault: measure() draws the curves otherwise than the algorithm's
    command, closed is dropped, or a figure is dropped, renamed or rounded."""
    value = entry["parameter"]["preset"]
    csv = batch("sweep", "--ring", "2021,200,180,45", "--algorithm", entry["short_name"],
                "--from", number_text(value), "--to", number_text(value), "--steps", "1",
                *([] if closed else ["--open"]))
    header, row = [line.split(",") for line in csv.strip().splitlines()]
    expected = dict(zip(header, row))
    ring = pelorin.ring()
    result = getattr(pelorin, entry["short_name"])(ring, value, closed)
    measures = pelorin.measure(ring, result, closed, entry["short_name"])
    assert int(expected["kept"]) == len(result)
    assert sorted(measures) == sorted(k for k in header if k not in ("parameter", "kept"))
    for name, figure in measures.items():
        if expected[name] == "":
            assert figure is None, name
        else:
            assert figure == float(expected[name]), name


def test_measure_without_an_algorithm_lifts_the_pen_at_separators():
    """fault: the default drawing rule takes a separator as a point."""
    joined = pelorin.join_strokes(TWO_STROKES)
    lifted = pelorin.measure(joined, joined, closed=False)
    assert lifted == pelorin.measure(joined, joined, closed=False, algorithm="dp")
    assert lifted["hausdorff"] == 0.0
    assert lifted["result_length"] < pelorin.measure(
        joined, joined, closed=False, algorithm="fir")["result_length"]


def comb(teeth, runs):
    """Two strokes: runs horizontal lines under teeth vertical ones, each
    tooth crossing each run once: teeth * runs crossings, no touching."""
    width = 10 * teeth
    lines = []
    for r in range(1, runs + 1):
        ends = [[0, 10 * r], [width, 10 * r]]
        lines += ends if r % 2 else ends[::-1]
    bars = []
    for t in range(teeth):
        ends = [[5 + 10 * t, 5], [5 + 10 * t, 10 * runs + 5]]
        bars += ends if t % 2 == 0 else ends[::-1]
    return [np.array(lines), np.array(bars)]


@pytest.mark.parametrize("teeth, runs, crossings, touchings, fault", [
    (99, 101, 9999, 0, "the highest exact count is taken for a capped one"),
    (100, 100, pelorin.crossing_cap, None,
     "a count stopped at the cap looks exact, or its uncounted touchings read 0"),
    (400, 250, pelorin.crossing_cap, None, "a count far above the cap is partial"),
])
def test_measure_caps_the_crossings(teeth, runs, crossings, touchings, fault):
    strokes = comb(teeth, runs)
    measures = pelorin.measure(strokes, strokes, closed=False)
    assert measures["crossings"] == crossings, fault
    assert measures["touchings"] == touchings, fault


def test_strokes_split_and_join():
    """fault: a stroke is lost, merged, or a separator kept inside one."""
    joined = pelorin.join_strokes(TWO_STROKES)
    assert joined.shape == (12, 2) and tuple(joined[6]) == (-1, -1)
    back = pelorin.strokes(joined)
    assert len(back) == 2
    for a, b in zip(back, TWO_STROKES):
        assert np.array_equal(a, b)
    assert np.array_equal(pelorin.dp(TWO_STROKES, 3), pelorin.dp(joined, 3))


BAD_CALLS = [
    (lambda: pelorin.fir(np.zeros((5, 3), dtype=np.int32)), "N x 2 array",
     "a wrong shape reaches the core"),
    (lambda: pelorin.fir(np.zeros(10, dtype=np.int32)), "got shape (10,)",
     "a flat array is reshaped silently"),
    (lambda: pelorin.dp(np.zeros((5, 2))), "must hold integers, got dtype float64",
     "float points are truncated"),
    (lambda: pelorin.dp(np.array([[1, 2], [3, 4]])), "at least 3 points, got 2",
     "too few points reach the core"),
    (lambda: pelorin.dp(np.zeros((pelorin.capacity + 1, 2), dtype=np.int64)),
     "at most 32768 fit", "more points than fit are accepted"),
    (lambda: pelorin.dp(np.array([[0, 0], [2**31, 0], [5, 5]])), "outside the 32-bit range",
     "a coordinate wraps around"),
    (lambda: pelorin.dp(np.array([[0, 0], [2**63, 0], [5, 5]], dtype=np.uint64)),
     "outside the 32-bit range", "a large unsigned coordinate wraps"),
    (lambda: pelorin.sd(pelorin.ring(), 1), "the factor must lie in 2 .. 128",
     "a parameter out of range runs"),
    (lambda: pelorin.fir(pelorin.ring(), 2.5), "must be a whole number",
     "a fractional window is rounded"),
    (lambda: pelorin.run("zz", pelorin.ring()), "no algorithm is called \"zz\"",
     "an unknown name runs something"),
    (lambda: pelorin.ring(n=pelorin.capacity + 1), "n must lie in 0 .. 32768",
     "a ring larger than fits is made"),
]


@pytest.mark.parametrize("call,message,fault", BAD_CALLS, ids=[b[2] for b in BAD_CALLS])
def test_bad_input_raises_value_error(call, message, fault):
    with pytest.raises(ValueError) as raised:
        call()
    assert message in str(raised.value), fault


def test_the_gil_is_released_while_the_core_computes():
    """fault: the call holds the GIL, so no other Python thread runs meanwhile."""
    big = pelorin.ring(2021, pelorin.capacity, 180, 45)
    spans = []

    def work():
        start = time.perf_counter()
        pelorin.fft(big, 0)
        spans.append(time.perf_counter() - start)

    worker = threading.Thread(target=work)
    gaps = []
    last = time.perf_counter()
    worker.start()
    while worker.is_alive():
        now = time.perf_counter()
        gaps.append(now - last)
        last = now
    worker.join()
    # Held, the loop would stall for the whole call; released, only for the
    # interpreter's switch interval now and then.
    assert max(gaps) < spans[0] / 2, (max(gaps), spans[0])
