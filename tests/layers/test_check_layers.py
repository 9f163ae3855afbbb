# SPDX-License-Identifier: GPL-3.0-or-later
"""The include-order check on small source trees: what it lets through and what it refuses."""
import importlib.util
import pathlib
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location("check_layers", ROOT / "scripts" / "check_layers.py")
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


def offences_in(files):
    """Offences of a tree made of {relative path: text}, as (file, included folder) pairs."""
    with tempfile.TemporaryDirectory() as tmp:
        src = pathlib.Path(tmp)
        for name, text in files.items():
            path = src / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return [(str(file), target) for file, target, _ in check_layers.offences(src)]


class CheckLayersTest(unittest.TestCase):
    def test_single_includes(self):
        cases = [
            # (name, file, text, refused)
            ("lower folder", "query/A.cpp", '#include "db/DataSet.h"\n', False),
            ("own folder", "query/A.cpp", '#include "query/B.h"\n', False),
            ("generated form header", "query/A.cpp", '#include "ui_A.h"\n', False),
            ("system header", "query/A.cpp", "#include <QString>\n", False),
            ("folder not created yet but in the table", "exportmenu/W.cpp", '#include "query/B.h"\n', False),
            ("spaced directive", "core/A.cpp", '  #  include "db/X.h"\n', True),
            ("higher folder", "query/A.cpp", '#include "viewers/FieldViewers.h"\n', True),
            ("top folder from the bottom", "core/A.h", '#include "app/MainForm.h"\n', True),
            ("same layer", "schema/A.cpp", '#include "connection/CnnForm.h"\n', True),
            ("folder missing from the table", "app/A.cpp", '#include "gadgets/G.h"\n', True),
            ("promoted widget in a form", "connection/F.ui",
             "<customwidget><header>app/Panel.h</header></customwidget>\n", True),
            ("commented out include", "core/A.cpp", '// #include "app/MainForm.h"\n', False),
        ]
        for name, file, text, refused in cases:
            with self.subTest(name):
                self.assertEqual(offences_in({file: text}) != [], refused)

    def test_new_folder_must_have_a_layer(self):
        self.assertEqual(offences_in({"gadgets/G.cpp": '#include "core/A.h"\n'}), [("gadgets/G.cpp", "gadgets")])

    def test_every_offence_is_reported(self):
        tree = {
            "db/A.cpp": '#include "core/V.h"\n#include "ui/Interaction.h"\n',
            "query/B.cpp": '#include "history/H.h"\n#include "viewers/V.h"\n#include "app/M.h"\n',
        }
        self.assertEqual(sorted(offences_in(tree)),
                         [("db/A.cpp", "ui"), ("query/B.cpp", "app"), ("query/B.cpp", "viewers")])

    def test_main_exit_codes(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp)
            (src / "db").mkdir()
            (src / "db" / "A.cpp").write_text('#include "core/V.h"\n', encoding="utf-8")
            self.assertEqual(check_layers.main(["check_layers.py", str(src)]), 0)
            (src / "db" / "B.cpp").write_text('#include "query/Q.h"\n', encoding="utf-8")
            self.assertEqual(check_layers.main(["check_layers.py", str(src)]), 1)
            self.assertEqual(check_layers.main(["check_layers.py", str(src / "none")]), 2)


if __name__ == "__main__":
    unittest.main()
