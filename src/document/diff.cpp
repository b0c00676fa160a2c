// The line diff: common start and end, then Myers' O(ND) diff in linear
// space (the middle snake, halves compared in turn) with a bound on its
// work, past which the rest is paired in order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "document/changes.h"

namespace kv {

namespace {

class Differ {
 public:
  Differ(const std::vector<std::string_view>& a,
         const std::vector<std::string_view>& b, long budget)
      : a_(a), b_(b), budget_(budget) {
    // Lines are compared by hash first: the diff visits the same lines
    // many times.
    ha_.reserve(a.size());
    hb_.reserve(b.size());
    const std::hash<std::string_view> hash;
    for (std::string_view s : a) ha_.push_back(hash(s));
    for (std::string_view s : b) hb_.push_back(hash(s));
  }

  void Compare(int a0, int a1, int b0, int b1) {
    while (a0 < a1 && b0 < b1 && Same(a0, b0)) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && Same(a1 - 1, b1 - 1)) --a1, --b1;
    if (a0 == a1 || b0 == b1) {
      Emit(a0, a1 - a0, b0, b1 - b0);
      return;
    }
    int x = 0, y = 0;
    switch (Bisect(a0, a1, b0, b1, x, y)) {
      case Split::kFound:
        // Each half is strictly smaller: the split lies inside.
        if ((x == a0 && y == b0) || (x == a1 && y == b1)) break;
        Compare(a0, x, b0, y);
        Compare(x, a1, y, b1);
        return;
      case Split::kNothingCommon:
        Emit(a0, a1 - a0, b0, b1 - b0);
        return;
      case Split::kOverBudget:
        break;
    }
    Pair(a0, a1, b0, b1);
  }

  std::vector<ChangeRun> runs;
  bool paired = false;

 private:
  enum class Split { kFound, kNothingCommon, kOverBudget };

  bool Same(int i, int j) const { return ha_[i] == hb_[j] && a_[i] == b_[j]; }

  // Adds a run, joined to the one before when they touch.
  void Emit(int oldAt, int oldCount, int newAt, int newCount) {
    if (oldCount == 0 && newCount == 0) return;
    if (!runs.empty()) {
      ChangeRun& last = runs.back();
      if (last.oldAt + last.oldCount == oldAt &&
          last.newAt + last.newCount == newAt) {
        last.oldCount += oldCount;
        last.newCount += newCount;
        return;
      }
    }
    ChangeRun r;
    r.oldAt = oldAt;
    r.oldCount = oldCount;
    r.newAt = newAt;
    r.newCount = newCount;
    runs.push_back(r);
  }

  // Line k of one side against line k of the other, the rest added or
  // removed: linear, and exact about every line it calls the same.
  void Pair(int a0, int a1, int b0, int b1) {
    paired = true;
    const int n = std::min(a1 - a0, b1 - b0);
    for (int k = 0; k < n; ++k)
      if (!Same(a0 + k, b0 + k)) Emit(a0 + k, 1, b0 + k, 1);
    Emit(a0 + n, a1 - a0 - n, b0 + n, b1 - b0 - n);
  }

  // Spends a step; false when none is left.
  bool Spend(long steps) {
    budget_ -= steps;
    return budget_ >= 0;
  }

  // The middle snake of a[a0, a1) against b[b0, b1): forward and reverse
  // furthest-reaching paths, d changes at a time, until they overlap; x
  // and y (absolute) is where the forward path ends there.
  Split Bisect(int a0, int a1, int b0, int b1, int& outX, int& outY) {
    const int n = a1 - a0, m = b1 - b0;
    const int maxD = (n + m + 1) / 2;
    // Going d changes deep costs at least d * d steps: no deeper than the
    // budget reaches, and the paths' arrays no longer than that.
    const long reach = static_cast<long>(std::sqrt(
                           static_cast<double>(std::max(budget_, 0L)))) +
                       2;
    const int limit = static_cast<int>(std::min<long>(maxD, reach));
    const int offset = limit;
    const int length = 2 * limit + 2;
    std::vector<int> v1(length, -1), v2(length, -1);
    v1[offset + 1] = 0;
    v2[offset + 1] = 0;
    const int delta = n - m;
    const bool front = (delta % 2) != 0;
    int k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    for (int d = 0; d < limit; ++d) {
      for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
        const int i1 = offset + k1;
        int x1 = (k1 == -d || (k1 != d && v1[i1 - 1] < v1[i1 + 1]))
                     ? v1[i1 + 1]
                     : v1[i1 - 1] + 1;
        int y1 = x1 - k1;
        const int x0 = x1;
        while (x1 < n && y1 < m && Same(a0 + x1, b0 + y1)) ++x1, ++y1;
        if (!Spend(1 + x1 - x0)) return Split::kOverBudget;
        v1[i1] = x1;
        if (x1 > n) {
          k1end += 2;
        } else if (y1 > m) {
          k1start += 2;
        } else if (front) {
          const int i2 = offset + delta - k1;
          if (i2 >= 0 && i2 < length && v2[i2] != -1 && x1 >= n - v2[i2]) {
            outX = a0 + x1;
            outY = b0 + y1;
            return Split::kFound;
          }
        }
      }
      for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
        const int i2 = offset + k2;
        int x2 = (k2 == -d || (k2 != d && v2[i2 - 1] < v2[i2 + 1]))
                     ? v2[i2 + 1]
                     : v2[i2 - 1] + 1;
        int y2 = x2 - k2;
        const int x0 = x2;
        while (x2 < n && y2 < m && Same(a1 - x2 - 1, b1 - y2 - 1)) ++x2, ++y2;
        if (!Spend(1 + x2 - x0)) return Split::kOverBudget;
        v2[i2] = x2;
        if (x2 > n) {
          k2end += 2;
        } else if (y2 > m) {
          k2start += 2;
        } else if (!front) {
          const int i1 = offset + delta - k2;
          if (i1 >= 0 && i1 < length && v1[i1] != -1) {
            const int x1 = v1[i1];
            const int y1 = offset + x1 - i1;
            if (x1 >= n - x2) {
              outX = a0 + x1;
              outY = b0 + y1;
              return Split::kFound;
            }
          }
        }
      }
    }
    return limit < maxD ? Split::kOverBudget : Split::kNothingCommon;
  }

  const std::vector<std::string_view>& a_;
  const std::vector<std::string_view>& b_;
  std::vector<uint64_t> ha_, hb_;
  long budget_;
};

}  // namespace

std::vector<ChangeRun> DiffLines(const std::vector<std::string_view>& a,
                                 const std::vector<std::string_view>& b,
                                 bool& paired, long budget) {
  Differ differ(a, b, budget);
  differ.Compare(0, static_cast<int>(a.size()), 0, static_cast<int>(b.size()));
  paired = differ.paired;
  return std::move(differ.runs);
}

}  // namespace kv
