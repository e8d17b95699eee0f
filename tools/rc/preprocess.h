// The script's preprocessor: #include, #define, #undef and conditionals over
// object-like macros, giving one stream of macro-expanded tokens.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tokens.h"

namespace hb::rc {

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::string> include_dirs);

  // Reads a script file (with everything it includes) into the stream.
  void run_file(const std::string& path);
  // Reads script text given in memory; includes are looked up in the dirs.
  void run_text(const std::string& text, const std::string& name);

  TokenList take_tokens();
  // Every file read, for the build's dependency list.
  const std::set<std::string>& files_read() const { return files_; }
  // The folder of the script first read: files that resources name are
  // looked up there first.
  const std::string& script_dir() const { return script_dir_; }
  const std::vector<std::string>& include_dirs() const { return dirs_; }

 private:
  struct Macro {
    TokenList body;
    bool function_like = false;
  };
  struct Condition {
    bool active;       // lines are taken
    bool taken;        // some branch was already taken
    bool outer_active; // the enclosing region is taken
  };

  void run(const std::string& text, const std::string& file, int depth);
  void directive(const std::string& line, const Location& where, const std::string& file, int depth);
  void emit(const Token& t, std::set<std::string>& hidden, const Location& use);
  bool active() const { return conds_.empty() || conds_.back().active; }
  int64_t eval_condition(const std::string& text, const Location& where);
  std::string find_include(const std::string& name, bool angle, const std::string& from_file) const;

  std::vector<std::string> dirs_;
  std::map<std::string, Macro> macros_;
  std::vector<Condition> conds_;
  TokenList out_;
  std::set<std::string> files_;
  std::string script_dir_;
};

// Splits one line or text into tokens (no directives, no macros).
TokenList lex_text(const std::string& text, const Location& where);

}  // namespace hb::rc
