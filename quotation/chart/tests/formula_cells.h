#pragma once
// A formula calculated by the real formula engine over five day bars (open
// 10, high 11, low 9, closes 9.5 10 9 10.5 8), for the chart's tests.
#include <memory>

struct DoubleValue;

class FormulaCells {
 public:
  // The first output line of `text`; no cells when it does not compile.
  explicit FormulaCells(const char* text);
  ~FormulaCells();
  const DoubleValue* cells() const;
  int count() const;
  // The line's calculation flags (0x100: drawn by drawing functions).
  unsigned flags() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
