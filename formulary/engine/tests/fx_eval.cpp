// Runs a formula text over bars from a CSV file and prints each drawn line,
// one "date value" line per bar ("-" where the bar has no value), for tests
// and for people checking a formula. Arguments and output are UTF-8.
// Usage: fx-eval --bars FILE.csv [--params N=V,...] [--formula NAME=TEXT]... TEXT
#include <platform/winstr.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "formulary/engine/tests/support.h"

int main(int argc, char** argv) {
  EngineSetup engine;
  CExpression formula;
  std::string barsPath, text;
  for (int i = 1; i < argc; i++) {
    std::string argument = platform::Utf8ToGbk(argv[i]);
    if (argument == "--bars" && i + 1 < argc) {
      barsPath = argv[++i];
    } else if (argument == "--params" && i + 1 < argc) {
      AddNumericParams(&formula, platform::Utf8ToGbk(argv[++i]).c_str());
    } else if (argument == "--formula" && i + 1 < argc) {
      CString definition(platform::Utf8ToGbk(argv[++i]).c_str());
      int equals = definition.Find('=');
      if (equals > 0) engine.AddFormula(definition.Left(equals), definition.Mid(equals + 1));
    } else {
      text = argument;
    }
  }
  if (barsPath.empty() || text.empty()) {
    fprintf(stderr, "usage: fx-eval --bars FILE.csv [--params N=V,...] [--formula NAME=TEXT]... TEXT\n");
    return 2;
  }
  std::ifstream file(barsPath);
  if (!file) {
    fprintf(stderr, "fx-eval: cannot read %s\n", barsPath.c_str());
    return 2;
  }
  std::stringstream content;
  content << file.rdbuf();
  std::vector<StockDay> bars;
  std::string error;
  if (!ReadBarsCsv(content.str(), bars, &error)) {
    fprintf(stderr, "fx-eval: %s: %s\n", barsPath.c_str(), error.c_str());
    return 2;
  }
  std::unique_ptr<CQVDataSource> source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  if (formula.SetText(text.c_str()) != 0) {
    fputs(platform::GbkToUtf8(PrintErrors()).c_str(), stderr);
    SetHostDefaults(nullptr, nullptr);
    return 1;
  }
  std::string output = FormatLines(EvaluateLines(formula, source.get()), bars);
  fputs(platform::GbkToUtf8(output).c_str(), stdout);
  SetHostDefaults(nullptr, nullptr);
  return 0;
}
