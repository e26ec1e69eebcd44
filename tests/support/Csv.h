#pragma once
// A strict RFC 4180 reader for a whole file: records ending in CR LF, fields
// separated by commas, quoted fields with doubled quotes. Anything else (a
// bare LF, a quote inside an unquoted field, a missing last CR LF) is not a
// file it reads.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::test_support {

using CsvRecord = std::vector<std::string>;

inline std::optional<std::vector<CsvRecord>> ParseCsv(const std::string& s) {
  std::vector<CsvRecord> records;
  size_t i = 0;
  while (i < s.size()) {
    CsvRecord fields;
    while (true) {
      std::string field;
      if (i < s.size() && s[i] == '"') {
        ++i;
        while (true) {
          if (i >= s.size()) return std::nullopt;
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += s[i++];
        }
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n' && s[i] != '"')
          field += s[i++];
        if (i < s.size() && s[i] == '"') return std::nullopt;
      }
      fields.push_back(field);
      if (i < s.size() && s[i] == ',') {
        ++i;
        continue;
      }
      if (s.compare(i, 2, "\r\n") != 0) return std::nullopt;
      i += 2;
      break;
    }
    records.push_back(std::move(fields));
  }
  return records;
}

// The records after the header, each as a map from the header's names.
inline std::vector<std::map<std::string, std::string>> CsvRows(
    const std::vector<CsvRecord>& records) {
  std::vector<std::map<std::string, std::string>> rows;
  if (records.empty()) return rows;
  for (size_t r = 1; r < records.size(); ++r) {
    std::map<std::string, std::string> row;
    for (size_t c = 0; c < records[0].size() && c < records[r].size(); ++c)
      row[records[0][c]] = records[r][c];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace pelorin::test_support
