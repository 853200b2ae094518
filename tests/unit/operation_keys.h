// The keys that drive each menu operation, read from tests/operations.tsv (whose head describes
// its fields), which the whole-program tests read too: an operation's answers are written once.
// A name or a field that the file does not hold throws, and fails the test that asked for it.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/text.h"

namespace zorva::testing {

// Answers given in place of the proposed ones, by field name: {{"to", "out.txt"}}.
using Answers = std::map<std::string, std::string>;

struct MenuOperation {
  std::string keys;    // escapes decoded; {field=proposed} left for Fill
  std::string finish;  // the same
  bool rewrites = false;
  std::string writes;  // an extension, "to" or ""

  bool WritesBesideTheText() const { return writes.starts_with('.'); }
};

namespace operation_file {

// \r, \xHH and \\ as in the file.
inline std::string Unescaped(const std::string& field) {
  std::string bytes;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      bytes += field[i];
    } else if (field[i + 1] == 'r') {
      bytes += '\r';
      ++i;
    } else if (field[i + 1] == 'x' && i + 3 < field.size()) {
      bytes += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += field[++i];
    }
  }
  return bytes;
}

inline std::map<std::string, MenuOperation> Load() {
  std::ifstream in(ZORVA_OPERATIONS_FILE);
  if (!in) throw std::runtime_error("cannot read " ZORVA_OPERATIONS_FILE);
  std::map<std::string, MenuOperation> operations;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream columns(line);
    std::string fields[5];
    for (std::string& field : fields) std::getline(columns, field, '\t');
    const auto given = [](const std::string& field) { return field == "-" ? std::string() : field; };
    operations[fields[0]] = {Unescaped(given(fields[1])), Unescaped(given(fields[2])), fields[3] == "yes",
                             given(fields[4])};
  }
  return operations;
}

// Replaces each {field=proposed} by the answer given for it, else the proposed one; `used`
// collects the answers of every field met.
inline std::string Fill(const std::string& keys, const Answers& answers, Answers& used) {
  std::string filled;
  size_t at = 0;
  for (size_t open; (open = keys.find('{', at)) != std::string::npos;) {
    const size_t equals = keys.find('=', open);
    const size_t close = keys.find('}', equals);
    const std::string field = keys.substr(open + 1, equals - open - 1);
    const auto answer = answers.find(field);
    used[field] = answer != answers.end() ? answer->second : keys.substr(equals + 1, close - equals - 1);
    filled += keys.substr(at, open - at) + used[field];
    at = close + 1;
  }
  return filled + keys.substr(at);
}

struct FilledKeys {
  std::string keys, finish;
  Answers fields;  // every field's answer
};

inline FilledKeys Filled(const std::string& name, const MenuOperation& operation, const Answers& answers) {
  FilledKeys filled;
  filled.keys = Fill(operation.keys, answers, filled.fields);
  filled.finish = Fill(operation.finish, answers, filled.fields);
  for (const auto& [field, answer] : answers) {
    if (!filled.fields.contains(field)) {
      throw std::invalid_argument("the operation \"" + name + "\" asks for no {" + field + "}");
    }
  }
  return filled;
}

}  // namespace operation_file

inline const MenuOperation& Operation(const std::string& name) {
  static const std::map<std::string, MenuOperation> operations = operation_file::Load();
  const auto found = operations.find(name);
  if (found == operations.end()) {
    throw std::invalid_argument("no operation \"" + name + "\" in " ZORVA_OPERATIONS_FILE);
  }
  return found->second;
}

// The menu key and the answers, up to where the operation has read the text.
inline std::string AnswerKeys(const std::string& name, const Answers& answers = {}) {
  return operation_file::Filled(name, Operation(name), answers).keys;
}

// The answers and the keys that then take the operation to its closing pause.
inline std::string OperationKeys(const std::string& name, const Answers& answers = {}) {
  const operation_file::FilledKeys filled = operation_file::Filled(name, Operation(name), answers);
  return filled.keys + filled.finish;
}

// The name of the file the operation writes besides `text`, as the program spells it; "" for none.
inline std::string WrittenFile(const std::string& name, const std::string& text, const Answers& answers = {}) {
  const MenuOperation& operation = Operation(name);
  if (operation.WritesBesideTheText()) return text.substr(0, text.rfind('.')) + operation.writes;
  if (operation.writes != "to") return "";
  const std::string destination = UpperAsciiCopy(operation_file::Filled(name, operation, answers).fields.at("to"));
  return destination == "NUL" ? "" : destination;
}

}  // namespace zorva::testing
