// The CPUs the process may use, as the PNG's strips and the batch's threads are sized from them:
// a process held to fewer CPUs than the machine has (taskset, a school's management tool) must
// see those, not the machine's.
#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sched.h>
#endif

#include <QtTest>
#include <bit>
#include <thread>
#include <vector>

#include "platform/cpus.h"

using namespace orvasta::platform;

namespace {

#ifdef Q_OS_WIN
using Mask = DWORD_PTR;

// A failed query gives 0, which single_cpus turns into an empty list, so the test stops at its
// check that some CPU is available.
Mask process_mask() {
  DWORD_PTR process = 0, system = 0;
  return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) ? process : 0;
}

bool restrict_to(Mask mask) { return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0; }

// One mask per set bit, lowest first: 0b1010 gives 0b0010 and 0b1000.
std::vector<Mask> single_cpus(Mask mask) {
  std::vector<Mask> cpus;
  for (unsigned bit = 0; bit < sizeof(Mask) * 8; ++bit) {
    // The 1 is as wide as the mask, since shifting a plain int would be undefined for the upper
    // CPUs.
    if (mask & (Mask{1} << bit)) cpus.push_back(Mask{1} << bit);
  }
  return cpus;
}

Mask joined(const std::vector<Mask>& cpus) {
  Mask mask = 0;
  for (const Mask cpu : cpus) mask |= cpu;
  return mask;
}

int count_of(Mask mask) { return std::popcount(static_cast<unsigned long long>(mask)); }
#else
using Mask = cpu_set_t;

Mask process_mask() {
  cpu_set_t set;
  // Zeroed first because the result of the call below is not checked: on failure the set stays
  // empty.
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return set;
}

// Pid 0 is the calling thread; threads it starts later inherit the mask.
bool restrict_to(const Mask& mask) { return sched_setaffinity(0, sizeof mask, &mask) == 0; }

std::vector<Mask> single_cpus(const Mask& mask) {
  std::vector<Mask> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    cpus.push_back(one);
  }
  return cpus;
}

Mask joined(const std::vector<Mask>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const Mask& cpu : cpus) CPU_OR(&set, &set, &cpu);
  return set;
}

int count_of(const Mask& mask) { return CPU_COUNT(&mask); }
#endif

// Restores the process's mask as the test found it, whatever the test's outcome.
class MaskKept {
 public:
  MaskKept() : mask_(process_mask()) {}
  ~MaskKept() { restrict_to(mask_); }
  const Mask& mask() const { return mask_; }

 private:
  Mask mask_;
};

}  // namespace

class TestCpus : public QObject {
  Q_OBJECT

 private slots:
  void follows_the_affinity_mask_data() {
    QTest::addColumn<int>("cpus");
    QTest::newRow("one CPU") << 1;
    QTest::newRow("two CPUs") << 2;
    // 0 stands for the whole mask found at the start, whose size is known only at run time.
    QTest::newRow("all the process had") << 0;
  }

  void follows_the_affinity_mask() {
    QFETCH(int, cpus);
    // Taken before restrict_to, and restored even when a failed check returns early; otherwise the
    // next row would start from the narrowed mask.
    const MaskKept kept;
    const std::vector<Mask> available = single_cpus(kept.mask());
    QVERIFY(!available.empty());
    if (cpus > static_cast<int>(available.size())) QSKIP("the process has fewer CPUs than that");
    const int wanted = cpus == 0 ? static_cast<int>(available.size()) : cpus;
    // Picks from the CPUs already allowed, which need not be consecutive: with 0, 2 and 3
    // available and two wanted, the mask holds 0 and 2.
    const Mask mask = joined({available.begin(), available.begin() + wanted});
    QCOMPARE(count_of(mask), wanted);
    QVERIFY(restrict_to(mask));
    QCOMPARE(usable_cpus(), wanted);
  }

  void never_more_than_the_machine_has() {
    const int cpus = usable_cpus();
    QVERIFY(cpus >= 1);
    const auto machine = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, which leaves no upper bound to
    // check.
    if (machine > 0) QVERIFY(cpus <= machine);
  }
};

QTEST_GUILESS_MAIN(TestCpus)
#include "test_cpus.moc"
