// Reader of the certified linear-regression data sets in tests/fixtures/nist, taken as they
// are published: certified estimates and their standard deviations, the residual standard
// deviation, R-squared, and the data columns (y first).
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarsil::testing {

struct CertifiedRegression {
  std::vector<double> estimates;
  std::vector<double> standardErrors;
  double residualSd = 0.0;
  double rSquared = 0.0;
  std::vector<std::vector<double>> rows;  // y, x1, x2, ...
};

inline double readFortranNumber(std::string text) {
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  return std::stod(text);
}

inline bool readCertifiedRegression(const std::string& path, CertifiedRegression& out) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  bool inData = false;
  int dataHeaders = 0;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (inData) {
      std::vector<double> row;
      std::string cell;
      std::istringstream cells(line);
      while (cells >> cell) row.push_back(readFortranNumber(cell));
      if (!row.empty()) out.rows.push_back(row);
      continue;
    }
    if (first == "Data:") {
      // The first "Data:" line describes the variables; the last one heads the columns.
      ++dataHeaders;
      std::string second;
      words >> second;
      if (second == "y") inData = true;
      continue;
    }
    if (first.size() >= 2 && first[0] == 'B' && std::isdigit(static_cast<unsigned char>(first[1]))) {
      std::string estimate, sd;
      if (words >> estimate >> sd) {
        out.estimates.push_back(readFortranNumber(estimate));
        out.standardErrors.push_back(readFortranNumber(sd));
      }
      continue;
    }
    if (first == "Standard" && line.find("Deviation") != std::string::npos &&
        out.residualSd == 0.0 && !out.estimates.empty()) {
      std::string word, value;
      std::istringstream rest(line);
      rest >> word >> word >> value;  // "Standard Deviation <value>"
      if (!value.empty()) out.residualSd = readFortranNumber(value);
      continue;
    }
    if (first == "R-Squared") {
      std::string value;
      words >> value;
      out.rSquared = readFortranNumber(value);
    }
  }
  (void)dataHeaders;
  return !out.rows.empty() && !out.estimates.empty();
}

// Log relative error: the number of agreeing significant digits (absolute when the
// certified value is 0), capped at 15.
inline double logRelativeError(double computed, double certified) {
  if (computed == certified) return 15.0;
  const double error = certified == 0.0 ? std::fabs(computed)
                                        : std::fabs(computed - certified) / std::fabs(certified);
  if (!(error > 0.0)) return 15.0;
  const double lre = -std::log10(error);
  return lre > 15.0 ? 15.0 : lre;
}

}  // namespace tarsil::testing
