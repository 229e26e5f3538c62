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

// Larger than any minute of a call's clock (see run_clock), and exact.
constexpr double never = 4611686018427387904.0;  // 2^62

// The end of an idle lane: later than any busy lane's.
constexpr std::int64_t idle_end = INT64_MAX;

// The lanes keep one clock: minutes counted from the start of the call. A lane that takes a
// job notes the minute it started at and the minute it ends at, so between two blocks only the
// lanes whose end has come are looked at.
template <int Lanes>
struct LaneState {
  // The vector side: read and written by advance().
  double co2[Lanes];
  double highest[Lanes];
  double first[Lanes];  // the first minute on the clock at or above the limit, `never` if none
  double ach[Lanes];
  double external[Lanes];
  double generation[Lanes];
  double limit[Lanes];
  // The scalar side.
  std::size_t job[Lanes];
  std::int64_t start[Lanes];  // the minute on the clock the job started at
  std::int64_t end[Lanes];    // the minute it ends at; idle_end for an idle lane
};

// Every lane of the first `Vectors` vectors runs `steps` minutes, the clock's minutes
// now + 1 to now + steps.
template <class Ops, int Vectors, int Lanes>
void advance(LaneState<Lanes>& s, std::int64_t now, std::int64_t steps) {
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
  V minute = Ops::set1(static_cast<double>(now));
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
void advance_any(int vectors, LaneState<Lanes>& s, std::int64_t now, std::int64_t steps) {
  if constexpr (Vectors > 1) {
    if (vectors < Vectors) {
      advance_any<Ops, Vectors - 1, Lanes>(vectors, s, now, steps);
      return;
    }
  }
  advance<Ops, Vectors, Lanes>(s, now, steps);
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
  s.end[i] = idle_end;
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
  s.start[to] = s.start[from];
  s.end[to] = s.end[from];
  clear_lane(s, from);
}

// At most this many jobs to a clock: a job runs at most 1,000,000 minutes, so the clock stays
// below 2^40 and each of its minutes is exact as a double.
inline constexpr std::size_t max_jobs_a_clock = std::size_t{1} << 20;

template <class Ops, int MaxVectors>
void run_clock(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  constexpr int w = Ops::width;
  constexpr int lanes = w * MaxVectors;
  LaneState<lanes> s;
  for (int i = 0; i < lanes; ++i) clear_lane(s, i);
  int vectors = MaxVectors;
  std::size_t next = 0;
  std::int64_t now = 0;
  for (;;) {
    const int in_use = vectors * w;
    for (int i = 0; i < in_use && next < count; ++i) {
      if (s.end[i] != idle_end) continue;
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
      s.start[i] = now;
      s.end[i] = now + job.minutes;
      ++next;
    }
    std::int64_t soonest = idle_end;
    for (int i = 0; i < in_use; ++i) soonest = s.end[i] < soonest ? s.end[i] : soonest;
    if (soonest == idle_end) return;  // no lane busy: every job has its outcome

    advance_any<Ops, MaxVectors, lanes>(vectors, s, now, soonest - now);
    now = soonest;

    int busy = 0;
    for (int i = 0; i < in_use; ++i) {
      if (s.end[i] != now) {
        busy += s.end[i] != idle_end;
        continue;
      }
      LaneOutcome& outcome = out[s.job[i]];
      if (outcome.minutes_to_limit < 0 && s.first[i] < never) {
        outcome.minutes_to_limit = static_cast<std::int64_t>(s.first[i]) - s.start[i];
      }
      outcome.co2_final = s.co2[i];
      outcome.co2_max = s.highest[i];
      clear_lane(s, i);
    }
    // With nothing left to take, the lanes still running are packed into as few vectors as
    // hold them.
    if (next == count && vectors > 1) {
      const int needed = busy == 0 ? 1 : (busy + w - 1) / w;
      if (needed < vectors) {
        int to = 0;
        for (int from = 0; from < in_use; ++from) {
          if (s.end[from] == idle_end) continue;
          if (from != to) move_lane(s, from, to);
          ++to;
        }
        vectors = needed;
      }
    }
  }
}

template <class Ops, int MaxVectors>
void run_jobs(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  for (std::size_t first = 0; first < count; first += max_jobs_a_clock) {
    const std::size_t part = count - first < max_jobs_a_clock ? count - first : max_jobs_a_clock;
    run_clock<Ops, MaxVectors>(jobs + first, part, out + first);
  }
}

}  // namespace
}  // namespace orvasta::lanes
