// Prints the compiled tree of a formula text, its lines and its errors, for
// debugging. Arguments and output are UTF-8. Usage: fx-tree [--formula NAME=TEXT]... [--params N=V,...] TEXT
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/winstr.h>

#include "formulary/engine/tests/support.h"

int main(int argc, char** argv) {
  EngineSetup engine;
  CExpression formula;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; i++) arguments.push_back(platform::Utf8ToGbk(argv[i]));
  // These pointers lead into the strings of arguments, so they are taken only once that vector is
  // full, as its growth could move the strings. It must also outlive text, which points into it.
  std::vector<char*> converted;
  for (std::string& argument : arguments) converted.push_back(&argument[0]);
  argv = converted.data();
  const char* text = nullptr;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--formula") && i + 1 < argc) {
      CString definition(argv[++i]);
      int equals = definition.Find('=');
      // Only the first '=' splits: "A=B=C" defines A as "B=C". A definition without '=' or with
      // nothing before it is skipped.
      if (equals > 0) engine.AddFormula(definition.Left(equals), definition.Mid(equals + 1));
    } else if (!strcmp(argv[i], "--params") && i + 1 < argc) {
      AddNumericParams(&formula, argv[++i]);
    } else {
      // The last such argument wins. An option that ends the command line without its value lands
      // here too.
      text = argv[i];
    }
  }
  if (!text) {
    fprintf(stderr, "usage: fx-tree [--formula NAME=TEXT]... [--params N=V,...] TEXT\n");
    return 2;
  }
  // Compiling waits until every option is read, so options may also follow TEXT. Errors do not
  // stop the printing; they only set the exit code.
  int errors = formula.SetText(text);
  std::string output = "tree: " + PrintTree(formula.GetRoot()) + "\n";
  CMapVariabile* lines = formula.GetVariables();
  for (int i = 0; lines && i < lines->GetOrderCount(); i++) {
    CValue* line = lines->GetOrderAt(i);
    CExpValue* value = static_cast<CExpValue*>(line);
    CExpression* own = value->GetExpression();
    output += "line " + std::string(lines->GetKeyByValue(line)) + (line->IsStyle(VALUE_DRAWN_LINE) ? " (drawn)" : "") +
              ": " + PrintTree(own ? own->GetRoot() : nullptr) + "\n";
  }
  output += PrintErrors();
  fputs(platform::GbkToUtf8(output).c_str(), stdout);
  return errors ? 1 : 0;
}
