#include <string>
#include <vector>

#include "regex.hpp"

namespace weburl::detail {
namespace {

// Classes of the ECMAScript "v" flag: nested classes, "--" (subtraction) and "&&" (intersection),
// which neither PCRE2 10.42 nor our own engine reads. They become lookaround groups over
// single code points:
//   [A--B] -> (?:(?!B)A)   [A&&B] -> (?:(?=B)A)   [A[B]] -> (?:A|B)   [^X] -> (?:(?!X)[\s\S])
// A class without them is left as it is. Returns the class's end (one past "]"), or npos.
std::size_t translate_class(std::string_view p, std::size_t start, std::string& out, int depth = 0) {
  if (depth > 32) return std::string_view::npos;  // deeper nesting is left for the engine to refuse
  std::size_t i = start + 1;
  bool negated = false;
  if (i < p.size() && p[i] == '^') {
    negated = true;
    ++i;
  }
  // Operands: nested classes translated to atoms, or runs of plain class content.
  std::vector<std::string> operands;
  std::string op;  // "", "--" or "&&"
  std::string run;
  bool complex = false;
  auto flush = [&] {
    if (!run.empty()) operands.push_back("[" + run + "]");
    run.clear();
  };
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\' && i + 1 < p.size()) {
      std::size_t length = 2;
      if ((p[i + 1] == 'p' || p[i + 1] == 'P' || p[i + 1] == 'u') && i + 2 < p.size() && p[i + 2] == '{') {
        std::size_t close = p.find('}', i + 2);
        if (close == std::string_view::npos) return std::string_view::npos;
        length = close - i + 1;
      }
      run.append(p.substr(i, length));
      i += length;
    } else if (p[i] == '[') {
      complex = true;
      flush();
      std::string nested;
      std::size_t end = translate_class(p, i, nested, depth + 1);
      if (end == std::string_view::npos) return end;
      operands.push_back(nested);
      i = end;
    } else if ((p.substr(i, 2) == "--" || p.substr(i, 2) == "&&")) {
      complex = true;
      flush();
      op = std::string(p.substr(i, 2));
      i += 2;
    } else {
      run.push_back(p[i]);
      ++i;
    }
  }
  if (i >= p.size()) return std::string_view::npos;
  if (!complex) {
    if (negated && run.empty()) {
      out += "[\\s\\S]";  // [^] matches any code point
    } else if (run.empty()) {
      out += "(?!)";  // [] matches nothing
    } else {
      out += negated ? "[^" + run + "]" : "[" + run + "]";
    }
    return i + 1;
  }
  flush();
  std::string positive;
  if (operands.empty()) {
    positive = "(?!)";
  } else if (op.empty()) {
    positive = "(?:";
    for (std::size_t k = 0; k < operands.size(); ++k) positive += (k ? "|" : "") + operands[k];
    positive += ")";
  } else {
    positive = "(?:";
    for (std::size_t k = 1; k < operands.size(); ++k)
      positive += (op == "--" ? "(?!" : "(?=") + operands[k] + ")";
    positive += operands[0] + ")";
  }
  out += negated ? "(?:(?!" + positive + ")[\\s\\S])" : positive;
  return i + 1;
}

}  // namespace

// Rewrites what the engines would read otherwise: "[^]" (any code point), "[]" (none) and the v-flag
// class forms above.
std::string translate_ecmascript(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '[') {
      std::string translated;
      std::size_t end = translate_class(pattern, i, translated);
      if (end == std::string_view::npos) {
        out += pattern.substr(i);  // unbalanced: let the engine report it
        break;
      }
      out += translated;
      i = end - 1;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace weburl::detail
