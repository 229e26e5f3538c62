#pragma once
// The lane engine, included by each kernel's file after its vector operations: many scenarios
// advance together, `Ops::width` to a vector and up to `max_vectors` vectors interleaved, so
// that the divider, not the chain of one step's five operations, sets the pace. A lane whose
// scenario ends takes the next one; when none is left, the lanes still running are packed into
// fewer vectors. Everything here has internal linkage and calls nothing outside this file but
// the vector operations: it is compiled once per instruction set.
//
// Ops provides: the vector type V, width, load/store (unaligned), set1, add, sub, mul, div,
// keep_higher(value, highest) = value > highest ? value : highest, and
// first_at_limit(first, value, limit, minute) = value >= limit ? min(first, minute) : first.

#include <cstddef>
#include <cstdint>

#include "model/lane_kernels.h"

namespace orvasta::lanes {
namespace {

// Larger than any minute of a block (a block is at most 1,000,000 minutes), and exact.
constexpr double never = 4611686018427387904.0;  // 2^62

template <int Lanes>
struct LaneState {
  // The vector side: read and written by advance().
  double co2[Lanes];
  double highest[Lanes];
  double first[Lanes];  // the block's first minute at or above the limit, `never` if none
  double ach[Lanes];
  double external[Lanes];
  double generation[Lanes];
  double limit[Lanes];
  // The scalar side.
  std::size_t job[Lanes];
  std::int64_t left[Lanes];  // minutes still to run
  std::int64_t done[Lanes];  // minutes run
  bool busy[Lanes];
};

// Every lane of the first `Vectors` vectors runs `steps` minutes.
template <class Ops, int Vectors, int Lanes>
void advance(LaneState<Lanes>& s, std::int64_t steps) {
  using V = typename Ops::V;
  constexpr int w = Ops::width;
  V co2[Vectors];
  V highest[Vectors];
  V first[Vectors];
  for (int j = 0; j < Vectors; ++j) {
    co2[j] = Ops::load(s.co2 + j * w);
    highest[j] = Ops::load(s.highest + j * w);
    first[j] = Ops::load(s.first + j * w);
  }
  const V sixty = Ops::set1(60);
  const V one = Ops::set1(1);
  V minute = Ops::set1(0);
  for (std::int64_t step = 0; step < steps; ++step) {
    minute = Ops::add(minute, one);
    for (int j = 0; j < Vectors; ++j) {
      // run_model's step: generation - ((ach * (co2 - external)) / 60), then co2 + that.
      const V excess = Ops::sub(co2[j], Ops::load(s.external + j * w));
      const V removed = Ops::div(Ops::mul(Ops::load(s.ach + j * w), excess), sixty);
      const V change = Ops::sub(Ops::load(s.generation + j * w), removed);
      co2[j] = Ops::add(co2[j], change);
      highest[j] = Ops::keep_higher(co2[j], highest[j]);
      first[j] = Ops::first_at_limit(first[j], co2[j], Ops::load(s.limit + j * w), minute);
    }
  }
  for (int j = 0; j < Vectors; ++j) {
    Ops::store(s.co2 + j * w, co2[j]);
    Ops::store(s.highest + j * w, highest[j]);
    Ops::store(s.first + j * w, first[j]);
  }
}

template <class Ops, int Vectors, int Lanes>
void advance_any(int vectors, LaneState<Lanes>& s, std::int64_t steps) {
  if constexpr (Vectors > 1) {
    if (vectors < Vectors) {
      advance_any<Ops, Vectors - 1, Lanes>(vectors, s, steps);
      return;
    }
  }
  advance<Ops, Vectors, Lanes>(s, steps);
}

// An idle lane computes on zeros: nothing in it can overflow or slow down.
template <int Lanes>
void clear_lane(LaneState<Lanes>& s, int i) {
  s.co2[i] = 0;
  s.highest[i] = 0;
  s.first[i] = never;
  s.ach[i] = 0;
  s.external[i] = 0;
  s.generation[i] = 0;
  s.limit[i] = 0;
  s.busy[i] = false;
}

template <int Lanes>
void move_lane(LaneState<Lanes>& s, int from, int to) {
  s.co2[to] = s.co2[from];
  s.highest[to] = s.highest[from];
  s.first[to] = s.first[from];
  s.ach[to] = s.ach[from];
  s.external[to] = s.external[from];
  s.generation[to] = s.generation[from];
  s.limit[to] = s.limit[from];
  s.job[to] = s.job[from];
  s.left[to] = s.left[from];
  s.done[to] = s.done[from];
  s.busy[to] = true;
  clear_lane(s, from);
}

template <class Ops, int MaxVectors>
void run_jobs(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  constexpr int w = Ops::width;
  constexpr int lanes = w * MaxVectors;
  LaneState<lanes> s;
  for (int i = 0; i < lanes; ++i) clear_lane(s, i);
  int vectors = MaxVectors;
  std::size_t next = 0;
  for (;;) {
    const int in_use = vectors * w;
    for (int i = 0; i < in_use && next < count; ++i) {
      if (s.busy[i]) continue;
      const LaneJob& job = jobs[next];
      // Minute 0 is the initial level.
      out[next].minutes_to_limit = job.co2_initial >= job.limit_ppm ? 0 : -1;
      if (job.minutes < 1) {  // the initial point alone
        out[next].co2_final = job.co2_initial;
        out[next].co2_max = job.co2_initial;
        ++next;
        --i;
        continue;
      }
      s.co2[i] = job.co2_initial;
      s.highest[i] = job.co2_initial;
      s.first[i] = never;
      s.ach[i] = job.ach_adjusted;
      s.external[i] = job.co2_external;
      s.generation[i] = job.generation_per_minute;
      s.limit[i] = job.limit_ppm;
      s.job[i] = next;
      s.left[i] = job.minutes;
      s.done[i] = 0;
      s.busy[i] = true;
      ++next;
    }
    std::int64_t steps = 0;
    for (int i = 0; i < in_use; ++i) {
      if (s.busy[i] && (steps == 0 || s.left[i] < steps)) steps = s.left[i];
    }
    if (steps == 0) return;  // no lane busy: every job has its outcome

    advance_any<Ops, MaxVectors, lanes>(vectors, s, steps);

    int busy = 0;
    for (int i = 0; i < in_use; ++i) {
      if (!s.busy[i]) continue;
      LaneOutcome& outcome = out[s.job[i]];
      if (outcome.minutes_to_limit < 0 && s.first[i] < never) {
        outcome.minutes_to_limit = s.done[i] + static_cast<std::int64_t>(s.first[i]);
      }
      s.first[i] = never;
      s.done[i] += steps;
      s.left[i] -= steps;
      if (s.left[i] == 0) {
        outcome.co2_final = s.co2[i];
        outcome.co2_max = s.highest[i];
        clear_lane(s, i);
      } else {
        ++busy;
      }
    }
    // With nothing left to take, the lanes still running are packed into as few vectors as
    // hold them.
    if (next == count && vectors > 1) {
      const int needed = busy == 0 ? 1 : (busy + w - 1) / w;
      if (needed < vectors) {
        int to = 0;
        for (int from = 0; from < in_use; ++from) {
          if (!s.busy[from]) continue;
          if (from != to) move_lane(s, from, to);
          ++to;
        }
        vectors = needed;
      }
    }
  }
}

}  // namespace
}  // namespace orvasta::lanes
