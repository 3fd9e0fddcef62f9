"""The build of the Python package for setuptools (pyproject.toml names it as the backend).

The compiled half, tavolin._core, is built by the project's CMake build (the target
tavolin_python, with the tests, the window and the browser version left out), with the same
flags as tavolin-calc, so that its numbers are the program's bit for bit. The data files go into
the package beside it, where the module looks for them.

TAVOLIN_CMAKE_BUILD_DIR names a CMake build directory to build in (one already configured is
reused, which makes a second install fast); else a directory under build/ is used.
CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs, as for cmake --build.
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = os.path.dirname(os.path.abspath(__file__))
DATA_FILES = ("Mus2018.dat", "default-output.op")


def project_version():
    text = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    return re.search(r"project\(tavolin VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.environ.get("TAVOLIN_CMAKE_BUILD_DIR") or os.path.join(ROOT, "build", "python-package")
        if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                            "-DTAVOLIN_BUILD_PYTHON=ON", "-DTAVOLIN_BUILD_UI=OFF", "-DTAVOLIN_BUILD_TESTS=OFF",
                            "-DTAVOLIN_BUILD_BENCH=OFF", "-DTAVOLIN_BUILD_WEB=OFF", "-DTAVOLIN_BUILD_FUZZ=OFF",
                            f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", "tavolin_python"], check=True)
        package = os.path.join(build_dir, "python", "tavolin")
        built = [name for name in os.listdir(package) if name.startswith("_core.") and name.endswith(".so")]
        if len(built) != 1:
            raise RuntimeError(f"expected one tavolin/_core.*.so in {package}, found {built}")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(package, built[0]), target)


class PackageWithData(build_py):
    def run(self):
        super().run()
        for name in DATA_FILES:
            shutil.copyfile(os.path.join(ROOT, "data", name), os.path.join(self.build_lib, "tavolin", name))


setup(version=project_version(), ext_modules=[Extension("tavolin._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild, "build_py": PackageWithData})
