#!/usr/bin/python3
"""A table of tube settings too large for one call, computed by Dask on a cluster of worker
processes: the rows are independent, so the table is split into partitions and each partition is
computed by Calculator.compute_many on its worker. The result equals one compute_many over the
whole table, row for row.

    PYTHONPATH=build/python python/examples/dask_rows.py              # a million rows, 4 workers
    PYTHONPATH=build/python python/examples/dask_rows.py --rows 20000 --workers 2

On a real cluster, start a scheduler (dask-scheduler) and workers (dask-worker tcp://host:8786)
on machines that have tavolin installed, and give --scheduler tcp://host:8786 instead of the
local cluster; nothing else changes.
"""

import argparse
import os
import sys

import numpy as np
import pandas as pd

import tavolin

# A Calculator per worker process and data directory: the data files are read once per worker,
# not once per partition. (The parent process never fills it: the function that uses it is sent
# to the workers with it.)
_calculators = {}


def calculator(data_dir=None):
    if data_dir not in _calculators:
        _calculators[data_dir] = tavolin.Calculator(data_dir=data_dir)
    return _calculators[data_dir]


def compute_partition(frame, data_dir=None, threads=None):
    """The rows of one partition (a pandas.DataFrame with columns named as compute_many's
    arguments) as compute_many's table (Results.to_pandas()), on the partition's index."""
    arguments = {column: frame[column].to_numpy() for column in frame.columns}
    many = calculator(data_dir).compute_many(**arguments, spectra=False, threads=threads)
    return many.to_pandas().set_index(frame.index)


def settings_table(rows):
    """A table of tube settings: every voltage from 40 to 150 kV, aluminium and copper filters
    and the three rectifiers, in turn."""
    k = np.arange(rows)
    return pd.DataFrame({"kv": 40 + (k * 7) % 111, "al": (k % 7) * 0.5, "cu": ((k // 7) % 3) * 0.1,
                         "rectifier": 1 + (k // 21) % 3})


def compute_on_cluster(table, client, partitions, data_dir=None, threads=None):
    """The table computed partition by partition on the client's cluster, as one DataFrame."""
    import dask.dataframe as dd

    frames = dd.from_pandas(table, npartitions=partitions)
    # The columns and types of the result, from no rows.
    empty = {column: table[column].to_numpy()[:0] for column in table.columns}
    meta = tavolin.Calculator(data_dir=data_dir).compute_many(**empty, spectra=False).to_pandas()
    return frames.map_partitions(compute_partition, data_dir, threads, meta=meta).compute()


def main():
    from dask.distributed import Client, LocalCluster

    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--scheduler", help="address of a running Dask scheduler, instead of a local cluster")
    args = parser.parse_args()
    table = settings_table(args.rows)
    cores = len(os.sched_getaffinity(0))
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        # One partition at a time per worker process, each computed on its share of the cores.
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True))
    with client:
        result = compute_on_cluster(table, client, partitions=4 * args.workers,
                                    threads=None if args.scheduler else max(1, cores // args.workers))
    print(result[["kv_kV", "al_mm", "cu_mm", "rectifier", "air_kerma", "hvl1_mm_al"]].describe())
    whole = tavolin.Calculator().compute_many(**{c: table[c].to_numpy() for c in table.columns}, spectra=False).to_pandas()
    pd.testing.assert_frame_equal(result, whole, check_exact=True)
    print(f"{len(result)} rows, equal row for row to one compute_many", file=sys.stderr)


if __name__ == "__main__":
    main()
