"""The recipes README.md gives for reading a commented spectrum CSV, run as written on a file
tavolin-calc --spectrum-comments wrote: each must give the 300 bins, 0.5 to 150 keV."""
import re
import subprocess
import sys
import tempfile
import os

readme, calc, data_dir = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
recipes = re.findall(r"`((?:numpy\.loadtxt|pandas\.read_csv)\(path[^`]*\))`", text)
assert any(r.startswith("numpy.loadtxt") for r in recipes), "README names no numpy.loadtxt recipe"
assert any(r.startswith("pandas.read_csv") for r in recipes), "README names no pandas.read_csv recipe"

with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "spectrum.csv")
    subprocess.run([calc, "--data-dir", data_dir, "--spectrum", path, "--spectrum-comments"], check=True,
                   stdout=subprocess.DEVNULL)
    import numpy
    import pandas
    for recipe in recipes:
        table = numpy.asarray(eval(recipe, {"numpy": numpy, "pandas": pandas, "path": path}))
        assert table.shape == (300, 2), "%s gives shape %s" % (recipe, table.shape)
        assert table[0, 0] == 0.5 and table[-1, 0] == 150.0, "%s: energies %s .. %s" % (recipe, table[0, 0], table[-1, 0])
        print("%s: %d bins, %g to %g keV" % (recipe, len(table), table[0, 0], table[-1, 0]))
