"""The Dask example: a table split into partitions, each computed by compute_many on a worker
process of a local cluster, equals one compute_many over the whole table, row for row."""

import logging
import os
import sys

import cloudpickle
import pandas as pd
import pytest

from conftest import DATA_DIR

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "python", "examples"))
import dask_rows  # noqa: E402

# The workers are other processes: the example's functions go to them by value.
cloudpickle.register_pickle_by_value(dask_rows)


@pytest.fixture(scope="module")
def client():
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
        yield client


def test_partitions_on_worker_processes_equal_one_compute_many(calc, client):
    # The README's example runs a million rows; a smaller table keeps the test short.
    table = dask_rows.settings_table(6000)
    table.loc[5, "kv"] = 200  # a warning
    table.loc[7, "rectifier"] = 4  # an error
    result = dask_rows.compute_on_cluster(table, client, partitions=7, data_dir=DATA_DIR, threads=2)
    whole = calc.compute_many(**{c: table[c].to_numpy() for c in table.columns}, spectra=False).to_pandas()
    pd.testing.assert_frame_equal(result, whole, check_exact=True)
    assert result["kv_kV"].nunique() == 111 and result.loc[5, "warnings"] == ["最大管電圧は 150 kV です"]
    assert result.loc[7, "error"].startswith("rectifier:")
