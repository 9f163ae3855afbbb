# SPDX-License-Identifier: GPL-3.0-or-later
"""The layer check on small source trees: which includes and links it lets through and which it refuses."""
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
            ("angle brackets, lower folder", "query/A.cpp", "#include <db/DataSet.h>\n", False),
            ("angle brackets, higher folder", "query/A.cpp", "#include <viewers/FieldViewers.h>\n", True),
            ("angle brackets, same layer", "runner/A.cpp", "#include <export/ExportWriter.h>\n", True),
            ("Qt header with its module", "core/A.cpp", "#include <QtCore/QString>\n", False),
            ("system header in a folder", "db/A.cpp", "#include <sys/types.h>\n", False),
            ("widget-free over a lower widget folder", "cli/A.cpp", '#include "ui/Interaction.h"\n', True),
            ("widget-free over a lower widget-free folder", "cli/A.cpp", '#include "runner/QueryRunner.h"\n', False),
        ]
        for name, file, text, refused in cases:
            with self.subTest(name):
                self.assertEqual(offences_in({file: text}) != [], refused)

    def test_angle_include_of_a_folder_missing_from_the_table(self):
        tree = {"gadgets/G.h": "", "app/A.cpp": "#include <gadgets/G.h>\n#include <QtWidgets/QWidget>\n"}
        self.assertIn(("app/A.cpp", "gadgets"), offences_in(tree))

    def test_links(self):
        cases = [
            # (name, folder, CMakeLists.txt, refused)
            ("lower libraries and widgets", "query",
             "tarnwell_folder_library(query LINKS tarnwell_runner tarnwell_schema Qt6::Widgets)", False),
            ("widget-free with Qt Core and ODBC", "db", "tarnwell_folder_library(db LINKS tarnwell_core Qt6::Core ODBC::ODBC)", False),
            ("widget-free with the keyring", "profiles",
             "tarnwell_folder_library(profiles LINKS tarnwell_settings Qt6Keychain::Qt6Keychain Qt6::DBus)", False),
            ("same layer", "runner", "tarnwell_folder_library(runner LINKS tarnwell_export)", True),
            ("higher layer", "query", "tarnwell_folder_library(query LINKS tarnwell_viewers)", True),
            ("widget-free with Qt Gui", "export", "tarnwell_folder_library(export LINKS tarnwell_db Qt6::Gui)", True),
            ("widget-free with Qt Widgets", "runner", "tarnwell_folder_library(runner LINKS Qt6::Widgets)", True),
            ("widget-free with Qt Network", "about", "tarnwell_folder_library(about LINKS Qt::Network)", True),
            ("widget-free with Qt PrintSupport", "settings", "tarnwell_folder_library(settings LINKS Qt6::PrintSupport)", True),
            ("widget-free over a lower widget library", "cli", "tarnwell_folder_library(cli LINKS tarnwell_runner tarnwell_ui)", True),
            ("library of no folder", "app", "tarnwell_folder_library(app LINKS tarnwell_gadgets)", True),
            ("links over several lines, files after them", "cli",
             "tarnwell_folder_library(cli\n    LINKS tarnwell_runner\n          tarnwell_export\n    EXTRA ui.h tarnwell_app)", False),
            ("commented out link", "db", "tarnwell_folder_library(db LINKS tarnwell_core) # tarnwell_app Qt6::Widgets", False),
            ("program linking its own folder", "cli",
             "tarnwell_folder_library(cli LINKS tarnwell_runner)\nadd_executable(q main.cpp)\n"
             "target_link_libraries(q PRIVATE tarnwell_cli)", False),
            ("program of a widget-free folder linking widgets", "cli",
             "tarnwell_folder_library(cli LINKS tarnwell_runner)\nadd_executable(q main.cpp)\n"
             "target_link_libraries(q PRIVATE tarnwell_cli Qt6::Widgets)", True),
        ]
        for name, folder, cmake, refused in cases:
            with self.subTest(name):
                self.assertEqual(offences_in({f"{folder}/CMakeLists.txt": cmake}) != [], refused)

    def test_library_added_by_a_folder_belongs_to_it(self):
        tree = {
            "ui/CMakeLists.txt": "tarnwell_folder_library(ui LINKS tarnwell_db Qt6::Widgets)\n"
                                 "add_library(tarnwell_resources OBJECT r.qrc)\n",
            "app/CMakeLists.txt": "target_link_libraries(tarnwell PRIVATE tarnwell_app tarnwell_resources)",
            "db/CMakeLists.txt": "tarnwell_folder_library(db LINKS tarnwell_core tarnwell_resources)",
        }
        self.assertEqual(offences_in(tree), [("db/CMakeLists.txt", "tarnwell_resources")])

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
