// The double-precision kernels of the least-squares fit give, to the last bit, the sums
// written out here: four partial sums over groups of four, the rest added to the first, then
// (s0 + s1) + (s2 + s3). Counts around the groups of four and starting rows other than 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "estimation/least_squares_kernels.h"

namespace tarsil {
namespace {

// Reference sum: s[k] takes a[i+k]*b[i+k] for each full group of four, so for count 6, s0 = a0b0 +
// a4b4 + a5b5 and s1..s3 hold one product each; count 0 gives 0.
double writtenOutDot(const double* a, const double* b, int count) {
  double s[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int k = 0; k < 4; ++k) s[k] += a[i + k] * b[i + k];
  }
  for (; i < count; ++i) s[0] += a[i] * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Values of mixed sizes and signs, so that another order of additions rounds otherwise.
std::vector<double> column(int n, int seed) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // For nonnegative i and seed, (i*7+seed)%9 - 4 lies in -4..4, so magnitudes span about eight
    // orders of ten while the sine flips signs.
    v[static_cast<std::size_t>(i)] =
        std::sin(i * 1.7 + seed) * std::pow(10.0, (i * 7 + seed) % 9 - 4);
  }
  return v;
}

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

bool sameBits(const std::vector<double>& x, const std::vector<double>& y) {
  // The empty case is checked first so that memcmp is never handed the data pointer of an empty
  // vector.
  return x.size() == y.size() &&
         (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

TEST(LeastSquaresKernels, DotProductsSumInTheWrittenOrder) {
  // Counts 0..13 cover zero, fewer than four, exact multiples 4, 8 and 12, and every remainder
  // after them.
  for (int count = 0; count <= 13; ++count) {
    const std::vector<double> a = column(count, 1);
    std::vector<std::vector<double>> b;
    for (int c = 0; c < 6; ++c) b.push_back(column(count, c + 2));
    const double one = dotProduct(a.data(), b[0].data(), count);
    EXPECT_TRUE(sameBits(one, writtenOutDot(a.data(), b[0].data(), count))) << count;
    // Every width from one to six columns against the same a; each output must match its own
    // single-column sum.
    for (int m = 1; m <= 6; ++m) {
      std::vector<const double*> columns;
      for (int c = 0; c < m; ++c) columns.push_back(b[static_cast<std::size_t>(c)].data());
      std::vector<double> out(static_cast<std::size_t>(m));
      dotProducts(a.data(), columns.data(), m, count, out.data());
      for (int c = 0; c < m; ++c) {
        EXPECT_TRUE(sameBits(out[static_cast<std::size_t>(c)],
                             writtenOutDot(a.data(), columns[static_cast<std::size_t>(c)], count)))
            << count << " " << m << " " << c;
      }
    }
    // The two products have independent lengths, so all 14 by 14 pairings of count and other are
    // checked, each against its own length.
    for (int other = 0; other <= 13; ++other) {
      const std::vector<double> a2 = column(other, 9);
      const std::vector<double> b2 = column(other, 10);
      double out[2];
      twoDotProducts(a.data(), b[1].data(), count, a2.data(), b2.data(), other, out);
      EXPECT_TRUE(sameBits(out[0], writtenOutDot(a.data(), b[1].data(), count)))
          << count << " " << other;
      EXPECT_TRUE(sameBits(out[1], writtenOutDot(a2.data(), b2.data(), other)))
          << count << " " << other;
    }
  }
}

TEST(LeastSquaresKernels, UpdatesThenDotsAsWrittenOut) {
  for (int n = 0; n <= 13; ++n) {
    // from reaches n, so the case with nothing to update is included.
    for (int from = 0; from <= n; ++from) {
      const std::vector<double> x = column(n, 3);
      const std::vector<double> next = column(n, 4);
      const double factor = 0.3711;
      std::vector<double> expected = column(n, 5);
      for (int i = from; i < n; ++i) {
        expected[static_cast<std::size_t>(i)] -= factor * x[static_cast<std::size_t>(i)];
      }
      // The dot runs over rows from+1..n-1 of next and the updated vector; for n 5, from 2 that is
      // rows 3 and 4, both landing in s0. With no such row it must be exactly 0.0.
      const double expectedDot =
          from + 1 < n ? writtenOutDot(next.data() + from + 1, expected.data() + from + 1,
                                       n - from - 1)
                       : 0.0;
      std::vector<double> v = column(n, 5);
      const double dot = subtractMultipleThenDot(v.data(), x.data(), factor, next.data(), from, n);
      EXPECT_TRUE(sameBits(dot, expectedDot)) << n << " " << from;
      EXPECT_TRUE(sameBits(v, expected)) << n << " " << from;

      std::vector<double> single = column(n, 5);
      subtractMultiple(single.data(), x.data(), factor, from, n);
      EXPECT_TRUE(sameBits(single, expected)) << n << " " << from;

      std::vector<std::vector<double>> many;
      std::vector<double*> columns;
      const double factors[5] = {0.5, -1.25, 3e-3, 7.0, -0.0625};
      for (int c = 0; c < 5; ++c) many.push_back(column(n, 6 + c));
      for (auto& m : many) columns.push_back(m.data());
      // Rows before from are never changed; want starts from a fresh column, so any write there
      // fails the comparison.
      subtractMultiples(columns.data(), x.data(), factors, 5, from, n);
      for (int c = 0; c < 5; ++c) {
        std::vector<double> want = column(n, 6 + c);
        for (int i = from; i < n; ++i) {
          want[static_cast<std::size_t>(i)] -= factors[c] * x[static_cast<std::size_t>(i)];
        }
        EXPECT_TRUE(sameBits(many[static_cast<std::size_t>(c)], want))
            << n << " " << from << " " << c;
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
