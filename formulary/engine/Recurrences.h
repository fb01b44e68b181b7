#pragma once
// The running averages EMA and SMA as a recurrence y = (y * keep + x *
// weight) / divisor over the valid cells of their data: the first valid
// cell starts y and has no value itself, later valid cells get y, missing
// cells none. Shared by the functions and by arithmetic over them, which
// steps several recurrences side by side. Internal to the engine.
#include <memory>

#include "formulary/engine/BuiltinSupport.h"

struct Recurrence {
  Argument data;
  // The data's cells, kept when the data's series is handed on.
  const DoubleValue* cells = nullptr;
  int length = 0;
  double keep = 0, weight = 0, divisor = 1;
  // The running value and whether a valid cell started it.
  double running = 0;
  bool started = false;

  // Writes the cells of bars from to to - 1 of the data (see above) into
  // cells[0, to - from).
  void Run(int from, int to, double* cells) {
    Chain chain(*this);
    for (int i = from; i < to; i++) *cells++ = chain.Step(this->cells[i].m_dValue);
    chain.Save(*this);
  }

  // Writes the cells of count plain data values into cells, as Run does.
  void RunPlain(const double* in, int count, double* cells) {
    Chain chain(*this);
    for (int k = 0; k < count; k++) cells[k] = chain.Step(in[k]);
    chain.Save(*this);
  }

  // Run of two recurrences over bars from to to - 1, side by side in one
  // loop, so the divisions of one overlap those of the other.
  static void RunPair(Recurrence& r, Recurrence& s, int from, int to, double* rCells, double* sCells) {
    Chain first(r), second(s);
    for (int i = from; i < to; i++) {
      *rCells++ = first.Step(r.cells[i].m_dValue);
      *sCells++ = second.Step(s.cells[i].m_dValue);
    }
    first.Save(r);
    second.Save(s);
  }

  // RunPair of r and s over bars from to to - 1 with, in the same loop,
  // RunPlain of t over the first to - from values of tIn.
  static void RunTriple(Recurrence& r, Recurrence& s, Recurrence& t, int from, int to, double* rCells, double* sCells,
                        const double* tIn, double* tCells) {
    Chain first(r), second(s), third(t);
    for (int i = from; i < to; i++) {
      *rCells++ = first.Step(r.cells[i].m_dValue);
      *sCells++ = second.Step(s.cells[i].m_dValue);
      *tCells++ = third.Step(*tIn++);
    }
    first.Save(r);
    second.Save(s);
    third.Save(t);
  }

 private:
  // The running state of a recurrence in locals through a loop that calls
  // nothing, so it stays in registers: a store of it per bar would lengthen
  // the chain of divisions.
  struct Chain {
    double y;
    bool on;
    const double keep, weight, divisor;
    explicit Chain(const Recurrence& r)
        : y(r.running), on(r.started), keep(r.keep), weight(r.weight), divisor(r.divisor) {}
    // The cell of a data value (see above).
    __attribute__((always_inline)) double Step(double value) {
      double cell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * keep + value * weight) / divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      return cell;
    }
    void Save(Recurrence& r) const {
      r.running = y;
      r.started = on;
    }
  };
};

// The arguments of EMA (data, period) and SMA (data, period, weight)
// evaluated as the functions evaluate them. True with `recurrence` set up
// when the function gives a series over its data; otherwise false with the
// function's result and status set.
bool PrepareEma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status);
bool PrepareSma(Recurrence& recurrence, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                int* status);

// The cells of a line's EMA or SMA of an earlier line, made while the
// earlier line was made (its pair of averages and this one step in one loop,
// see ArithmeticTree.cpp): the call, its recurrence, the earlier line's cells
// it was made from and its own cells. The line's function takes them only
// when its data has exactly those cells, bit for bit, and its recurrence is
// the same; else it calculates as always. Taken or not, they are dropped.
struct KeptAverage {
  const FunctionArgs* call = nullptr;
  Recurrence recurrence;
  // Both of `length` cells, left unset until written.
  std::unique_ptr<double[]> input, output;
  int length = 0;
};

// Gives line the kept cells, replacing any it had.
void KeepAverage(CExpression* line, KeptAverage* kept);
void DropKeptAverage(CExpression* line);
// For a line of one EMA or SMA over an earlier line (a formula line whose
// root is the call, its data the earlier line's name, its other arguments
// numbers written in the formula): the line and its recurrence as the
// function would set it up.
bool FindAverageOfLine(CExpression* line, CExpression*& follower, Recurrence& recurrence);
