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
  // cells[0, to - from). The loop calls nothing, so the running value stays
  // in a register through it: a store of it per bar would lengthen the
  // chain of divisions.
  void Run(int from, int to, double* cells) {
    const DoubleValue* x = this->cells;
    double y = running;
    bool on = started;
    for (int i = from; i < to; i++) {
      double value = x[i].m_dValue;
      double cell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * keep + value * weight) / divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      *cells++ = cell;
    }
    running = y;
    started = on;
  }

  // Writes the cells of count plain data values into cells, as Run does.
  void RunPlain(const double* in, int count, double* cells) {
    double y = running;
    bool on = started;
    for (int k = 0; k < count; k++) {
      double value = in[k];
      double cell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * keep + value * weight) / divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      cells[k] = cell;
    }
    running = y;
    started = on;
  }

  // RunPair of r and s over bars from to to - 1 with, in the same loop,
  // RunPlain of t over the first to - from values of tIn.
  static void RunTriple(Recurrence& r, Recurrence& s, Recurrence& t, int from, int to, double* rCells, double* sCells,
                        const double* tIn, double* tCells) {
    const DoubleValue* x = r.cells;
    const DoubleValue* z = s.cells;
    double y = r.running, w = s.running, u = t.running;
    bool on = r.started, wOn = s.started, uOn = t.started;
    for (int i = from; i < to; i++) {
      double value = x[i].m_dValue, other = z[i].m_dValue, third = *tIn++;
      double cell = kNoValue, otherCell = kNoValue, thirdCell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * r.keep + value * r.weight) / r.divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      if (other != kNoValue && wOn) {
        w = (w * s.keep + other * s.weight) / s.divisor;
        otherCell = NumberOrNone(w);
      } else if (other != kNoValue) {
        w = other;
        wOn = true;
      }
      if (third != kNoValue && uOn) {
        u = (u * t.keep + third * t.weight) / t.divisor;
        thirdCell = NumberOrNone(u);
      } else if (third != kNoValue) {
        u = third;
        uOn = true;
      }
      *rCells++ = cell;
      *sCells++ = otherCell;
      *tCells++ = thirdCell;
    }
    r.running = y;
    r.started = on;
    s.running = w;
    s.started = wOn;
    t.running = u;
    t.started = uOn;
  }

  // Run of two recurrences over bars from to to - 1, side by side in one
  // loop, so the divisions of one overlap those of the other.
  static void RunPair(Recurrence& r, Recurrence& s, int from, int to, double* rCells, double* sCells) {
    const DoubleValue* x = r.cells;
    const DoubleValue* z = s.cells;
    double y = r.running, w = s.running;
    bool on = r.started, wOn = s.started;
    for (int i = from; i < to; i++) {
      double value = x[i].m_dValue, other = z[i].m_dValue;
      double cell = kNoValue, otherCell = kNoValue;
      if (value != kNoValue && on) {
        y = (y * r.keep + value * r.weight) / r.divisor;
        cell = NumberOrNone(y);
      } else if (value != kNoValue) {
        y = value;
        on = true;
      }
      if (other != kNoValue && wOn) {
        w = (w * s.keep + other * s.weight) / s.divisor;
        otherCell = NumberOrNone(w);
      } else if (other != kNoValue) {
        w = other;
        wOn = true;
      }
      *rCells++ = cell;
      *sCells++ = otherCell;
    }
    r.running = y;
    r.started = on;
    s.running = w;
    s.started = wOn;
  }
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
