#pragma once
// The outside programs that read the CAD, laser and print files back: ezdxf (python3-ezdxf, run by
// /usr/bin/python3 as Debian installs it), qpdf and poppler's pdfinfo and pdftoppm. Tests skip when one
// is missing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers::testing {

inline bool have_ezdxf() { return run("/usr/bin/python3 -c 'import ezdxf'").first; }

// ezdxf reads each file and audits it. Prints per file "file <name>", "audit <errors> <fixes>", the
// errors, each layer as "layer <name> <colour>" in table order (but "Defpoints", which ezdxf adds to
// every document), "entities <polylines> <texts> <other>" and "units <n>".
inline std::pair<bool, std::string> ezdxf_report(const std::vector<std::pair<std::string, std::string>>& files) {
  static const char* kScript = R"(import os, sys, ezdxf
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("file", os.path.basename(path))
    print("audit", len(auditor.errors), len(auditor.fixes))
    for e in auditor.errors: print("error", e.message)
    for layer in doc.layers:
        if layer.dxf.name != "Defpoints": print("layer", layer.dxf.name, layer.dxf.color)
    kinds = [e.dxftype() for e in doc.modelspace()]
    print("entities", kinds.count("POLYLINE"), kinds.count("TEXT"), len(kinds) - kinds.count("POLYLINE") - kinds.count("TEXT"))
    print("units", doc.header.get("$INSUNITS", 0))
)";
  std::string command = "/usr/bin/python3 '" + write_temp("ezdxf_report.py", kScript).string() + "'";
  for (const auto& [name, dxf] : files) command += " '" + write_temp(name, dxf).string() + "'";
  return run(command);
}

// Python's XML parser reads each file; prints "<name> <root tag> <children>" per file.
inline std::pair<bool, std::string> xml_report(const std::vector<std::pair<std::string, std::string>>& files) {
  static const char* kScript = R"(import os, sys, xml.etree.ElementTree as ET
for path in sys.argv[1:]:
    root = ET.parse(path).getroot()
    print(os.path.basename(path), root.tag, len(root))
)";
  std::string command = "/usr/bin/python3 '" + write_temp("xml_report.py", kScript).string() + "'";
  for (const auto& [name, xml] : files) command += " '" + write_temp(name, xml).string() + "'";
  return run(command);
}

}  // namespace corvane::writers::testing

#define CORVANE_REQUIRE_EZDXF()                         \
  if (!::corvane::writers::testing::have_ezdxf())        \
  GTEST_SKIP() << "python3-ezdxf is not installed; the DXF was not read back"
