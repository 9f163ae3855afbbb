# SPDX-License-Identifier: GPL-3.0-or-later
"""What the link-closure check counts as widget code among a program's build inputs and libraries."""
import importlib.util
import pathlib
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
spec = importlib.util.spec_from_file_location("check_link_closure", ROOT / "scripts" / "check_link_closure.py")
check_link_closure = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_link_closure)


class CheckLinkClosureTest(unittest.TestCase):
    def test_paths(self):
        cases = [
            # (path, refused); absolute paths are this checkout's, as ninja gives them
            ("src/runner/libtarnwell_runner.a", False),
            (str(ROOT / "src/settings/BackendSettings.cpp"), False),
            ("src/about/generated/about/BuildVersion.h", False),
            ("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", False),
            ("libodbc.so.2", False),
            ("libqt6keychain.so.1", False),
            ("/lib/x86_64-linux-gnu/libQt6DBus.so.6", False),
            ("src/ui/libtarnwell_ui.a", True),
            (str(ROOT / "src/query/ResultGrid.cpp"), True),
            ("src/ui/CMakeFiles/tarnwell_resources.dir/qrc_resources.cpp.o", True),
            ("/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2", True),
            ("libQt6Widgets.so.6", True),
            ("libQt6Network.so.6", True),
            ("libQt6PrintSupport.so.6", True),
            # a checkout inside a folder called src/ui is still judged by the project's own folder
            ("/home/me/src/ui/tarnwell/src/db/Connection.cpp", False),
        ]
        for path, refused in cases:
            with self.subTest(path):
                self.assertEqual(check_link_closure.widget_code(path) is not None, refused)


if __name__ == "__main__":
    unittest.main()
